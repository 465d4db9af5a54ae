#pragma once

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstddef>
#include <map>
#include <optional>

class QLabel;
class QMenu;

// The main window: the caption, the menu with its accelerators, the status bar
// and the grammar list as its only view.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // Command numbers of the menu and the accelerators.
    enum Command : int
    {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_SAVE = 57603,
        ID_FILE_SAVE_AS = 57604,
        ID_FILE_RESTORE_BACKUP = 32793,
        ID_FILE_MRU_FILE1 = 57616,
        ID_APP_EXIT = 57665,
        ID_EDIT_UNDO = 57643,
        ID_EDIT_CUT = 57635,
        ID_EDIT_COPY = 57634,
        ID_EDIT_PASTE = 57637,
        ID_VIEW_STATUS_BAR = 59393,
        ID_SHOW_MENU = 32772,
        ID_STUDY_REVIEW = 32780,
        ID_STUDY_PROGRESS = 32781,
        ID_STUDY_PATTERN = 32782,
        ID_STUDY_FIT = 32783,
        ID_STUDY_LEVEL1 = 32784,
        ID_STUDY_LEVEL2 = 32785,
        ID_STUDY_LEVEL_BOTH = 32786,
        ID_STUDY_TAKE_BACK = 32787,
        ID_EDIT_PREFERENCES = 32790,
        ID_HELP_INDEX = 32791,
        ID_HELP_KEYS = 32792,
        ID_APP_ABOUT = 57664,
        ID_NEXT_PANE = 57680,
        ID_PREV_PANE = 57681,
    };

    // Status bar panes, left to right.
    enum Pane : int
    {
        kPaneNumber,
        kPaneExample,
        kPaneMessage,
        kPaneCaps,
        kPaneNum,
        kPaneScroll,
        kPaneCount
    };

    static constexpr int kRecentFileCount = 4;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    static QString FrameTitle();

    // The action of a command number; null for an unknown number.
    QAction* Action(int nId) const;
    // File 0, Edit 1, View 2, Help 3, Study 4 (shown between View and Help).
    QMenu* Menu(int nIndex) const;

    // What a review brings: "&Review due patterns (N due, M new)"; with
    // neither, "(none due until DATE)", or "(none due)" when nothing is ever
    // due; without the counts when they are not known.
    struct ReviewCounts
    {
        std::size_t nDue = 0;
        std::size_t nNew = 0;
        QString strNextDue; // the day the next review is due, as shown
    };
    static QString ReviewCommandText(const std::optional<ReviewCounts>& counts);
    void SetReviewCounts(const std::optional<ReviewCounts>& counts);
    // "My Answer Fitted Too (WORD)", for the word picked at the last miss that
    // may be taken back; disabled with no word.
    static QString TakeBackCommandText(const QString& strWord);
    void SetTakeBack(const QString& strWord);

    void SetPaneText(int nPane, const QString& strText);
    QString PaneText(int nPane) const;

    // While saves fail, the message pane says "Not saved: <cause>" where it
    // says "Ready" otherwise; an empty cause brings "Ready" back.
    void ShowSaveFailure(const QString& strCause);
    QLabel* PaneLabel(int nPane) const;

    // Shows up to four recent documents in the File menu, "Recent File"
    // grayed in their place when there are none.
    void SetRecentFiles(const QStringList& files);
    QAction* RecentFileAction(int nIndex) const;

    // Reads the lock keys again and shows CAP, NUM and SCRL accordingly.
    void UpdateLockPanes();

signals:
    // A recent-file entry was chosen (0 for the first).
    void RecentFileChosen(int nIndex);
    // A file was dropped on the window.
    void FileDropped(const QString& strPath);
    // The Study menu is about to open: its review count is brought up to date.
    void StudyMenuAboutToShow();

protected:
    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QAction* AddCommand(QMenu* pMenu, int nId, const QString& strText, const QString& strPrompt,
                        const QList<QKeySequence>& shortcuts = {});
    void CreateMenus();
    void CreateStatusBar();
    void ShowMessageText(const QString& strText);
    QString IdleText() const;

    std::map<int, QAction*> m_mapCommands;
    std::array<QMenu*, 5> m_menus{};
    QAction* m_pRecentPlaceholder = nullptr;
    std::array<QAction*, kRecentFileCount> m_recentActions{};
    std::array<QLabel*, kPaneCount> m_panes{};
    std::array<QString, kPaneCount> m_paneInitialTexts;
    QString m_strSaveFailure;
};
