#pragma once

#include "document/CScheduleFit.h"

#include <QPointer>

#include <functional>

class CGameDlg;
class CHelpDlg;
class CPatternDlg;
class QProgressDialog;
class CSettingsDlg;
class CMainFrame;
class CProgressDlg;
class CRestoreDlg;
class CMenuDlg;
class CZettelkramDoc;
class CZettelkramView;
class QWidget;

// The one place where the windows meet. Every window is handed the document
// for what it shows and says what the learner did through signals; this
// creates the panel, the game and the progress window when they are first
// needed and connects the signals of the document and the windows to the
// windows that follow them. The document's failures and questions are shown
// in the application's boxes from here on (DocumentBoxes). The main window is the list's window and
// owns the panel; the panel and the game window live until this goes (or the
// panel's owner does).
class WindowWiring
{
public:
    // fnAbout is the application's About command, which the panel's "About"
    // button runs.
    WindowWiring(CZettelkramDoc& doc, CZettelkramView& view, std::function<void()> fnAbout = {});
    ~WindowWiring();

    WindowWiring(const WindowWiring&) = delete;
    WindowWiring& operator=(const WindowWiring&) = delete;

    // The document was renewed: the panel is shown, the grammar file reloaded
    // and listed, and an open game goes back to its title screen.
    void OnInitialUpdate();

    // "Show Menu": the panel is made and initialised the first time, then
    // shown and given the keyboard focus.
    void OnShowMenu();

    // "Simple Game": the game window is made the first time, then shown and
    // given the keyboard focus; later it is the same window, as the game left it.
    void OnOpenGame();

    // "Review due patterns": a review game of what is due, then new patterns;
    // a box when there is nothing to review.
    void OnReview();

    // "Progress...": the progress window, made the first time it is asked for.
    void OnProgress();

    // "Preferences...": the settings window, made the first time, its fields
    // filled from the settings and the panel's period each time it is shown.
    void OnPreferences();

    // File > "Restore a Backup…": the list of the grammar file's backups,
    // made the first time; refused while a game is played. A backup chosen
    // there is restored after a Yes, and the lists are filled again.
    void OnRestoreBackup();
    // Restores the backup `strFile` (made at `strWhen`) after the learner's
    // Yes; refused while a game is played. True when it was restored.
    bool RestoreBackup(const QString& strFile, const QString& strWhen);

    // "Zettelkram Help" and "Keyboard Shortcuts": the help window at that page
    // ("index.html", "keys.html").
    void OnHelp(const QString& strPage);

    // "Pattern Window": the pattern window of the entry at store position
    // nPos, made the first time; the same window shows the next one asked for.
    void OnPatternWindow(std::size_t nPos);
    // Study > Pattern Window: the entry the panel shows.
    void OnPatternCommand();

    // "Fit the Schedule to My Answers": the fit runs in a thread of its own
    // behind a progress bar with Cancel; its outcome is shown, and fitted
    // parameters are kept only on Yes.
    void OnFitSchedule();
    CScheduleFit* Fit() const { return m_pFit; }

    // Null until first made.
    CMenuDlg* Panel() const;
    CGameDlg* Game() const;
    CProgressDlg* Progress() const;
    CSettingsDlg* Preferences() const;
    CPatternDlg* Pattern() const;
    CRestoreDlg* RestoreWindow() const;

private:
    QWidget* MainWindow() const;
    void LinkView();
    void LinkStudyMenu();
    void LinkHelpAndPreferences();
    void ShowFitOutcome(const FitOutcome& outcome, qulonglong nAnswers);
    bool RefuseDuringGame();
    void AddStudyCommands(QWidget* pWindow);
    // The Study menu's level items checked as the panel's buttons are.
    void ShowLevelInMenu();
    CMainFrame* Frame() const;
    void CreatePanel();
    void CreateGame();

    CZettelkramDoc& m_doc;
    CZettelkramView& m_view;
    std::function<void()> m_fnAbout;
    QPointer<CMenuDlg> m_pPanel;
    QPointer<CGameDlg> m_pGame;
    QPointer<CProgressDlg> m_pProgress;
    QPointer<CSettingsDlg> m_pSettings;
    QPointer<CHelpDlg> m_pHelp;
    QPointer<CPatternDlg> m_pPattern;
    QPointer<CScheduleFit> m_pFit;
    QPointer<QProgressDialog> m_pFitProgress;
    QPointer<CRestoreDlg> m_pRestore;
};
