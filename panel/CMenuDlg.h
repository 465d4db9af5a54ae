#pragma once

#include "rotation/ExampleRotation.h"
#include "rotation/PeriodWatch.h"
#include "grammar/GrammarStore.h"

#include <QBasicTimer>
#include <QDialog>
#include <QFont>
#include <QHash>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class CUpDownCtrl;
class CZettelkramDoc;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Control ids of the panel's template.
enum : int
{
    IDC_LEVEL1 = 1000,
    IDC_LEVEL2 = 1001,
    IDC_LEVEL_BOTH = 1002,
    IDC_FIND = 1004,
    IDC_GRAMMAR_BOX = 1005,
    IDC_GAME = 1006,
    IDC_ABOUT = 1007,
    IDC_EXIT = 1008,
    IDC_SEARCH = 1009,
    IDC_HEADING = 1010,
    IDC_EXAMPLE = 1011,
    IDC_TIMER = 1015,
    IDC_TIMER_SPIN = 1016,
};

// The panel's two timers: the start-up tick (once, 100 ms after the panel
// opens) and the rotation of timed examples (every m_nTimer seconds).
inline constexpr int IDT_PANEL_START = 100;
inline constexpr int IDT_PANEL_ROTATE = 110;
inline constexpr int kPanelStartMs = 100;

// The study panel: level choice, period, timed examples, grammar box, search.
class CMenuDlg : public QDialog
{
    Q_OBJECT
public:
    // What the panel reaches outside itself; the application wires it before
    // OnInitDialog. Each may be left empty.
    struct Links
    {
        // The document whose store the panel shows and searches.
        CZettelkramDoc* pDoc = nullptr;
        // The grammar box: the main window that the panel minimises as it
        // initialises and that its grammar-box button shows and hides.
        QWidget* pMainFrame = nullptr;
        // The grammar list, which takes the keyboard focus after the
        // grammar-box button and the search.
        QWidget* pList = nullptr;
    };

    explicit CMenuDlg(QWidget* owner = nullptr);
    ~CMenuDlg() override;

    // Builds the controls' state and starts the timers (the dialog's
    // initialisation); the application calls it once, after setting m_links.
    void OnInitDialog();

    // Shows store position nIndex in the example box; -1, or any position
    // outside the store, shows nothing and leaves the box as it is.
    void ShowGrammar(int nIndex);

    // One step of the timed rotation.
    void ShowNextGrammar();

    // Checked state of radio button 1000 ("Level 1"), 1001 ("Level 2") or
    // 1002 ("Level 1+2").
    bool IsDlgButtonChecked(int nId) const;

    // The control with template id nId, null for an unknown id.
    QWidget* GetDlgItem(int nId) const;

    // A rectangle of the template in dialog units, in pixels of the panel's
    // dialog font.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Timer handler: IDT_PANEL_START is the start-up tick, IDT_PANEL_ROTATE
    // one rotation step, anything else nothing.
    void OnTimer(int nIDEvent);
    bool IsTimerRunning(int nIDEvent) const;
    int RotationIntervalMs() const { return m_nRotateMs; }

    // A click on the level button nId (IDC_LEVEL1, IDC_LEVEL2,
    // IDC_LEVEL_BOTH) from elsewhere, the Study menu: it checks the button,
    // and the refill, the rotation's restart and the next example follow as
    // after a click on it.
    void ClickLevelButton(int nId);

    void OnBnClickedLevel1();
    void OnBnClickedLevel2();
    void OnBnClickedLevelBoth();
    void OnBnClickedGrammarBox();
    void OnBnClickedGame();
    void OnBnClickedAbout();
    void OnBnClickedExit();
    void OnBnClickedSearch();

    // Reads the fields back: m_strFind takes the find text, m_nTimer the
    // period when the field holds a valid one. False when the period was
    // refused (reported once per refused text).
    bool UpdateData();

    // The period watch that runs before each event of the panel and its
    // controls; bMayReport false keeps a refusal for later. True when it has
    // just reported a refusal.
    bool WatchPeriod(bool bMayReport);

    // What the panel reaches outside itself; set before OnInitDialog.
    void SetLinks(Links links) { m_links = std::move(links); }
    const Links& GetLinks() const { return m_links; }

    // The level filter the list, the rotation and the game follow.
    LevelFilter GetLevelFilter() const { return m_nLevelFilter; }
    // Which level button is checked: kLevelOne for "Level 1", kLevelTwo for
    // "Level 2", else kLevelBoth.
    LevelFilter LevelChecked() const;
    // The rotation's period in seconds.
    int Period() const { return m_nTimer; }
    // A period chosen elsewhere (the settings window) goes into the period
    // field and is taken as a typed one would be.
    void TakePeriod(int nPeriod);
    bool IsGrammarBoxHidden() const { return m_bGrammarBoxHidden; }
    // The start-up tick has come: the rotation runs from here on.
    bool IsRotationStarted() const { return m_bRotationStarted; }
    const ExampleRotation& Rotation() const { return m_rotation; }

    QLabel* HeadingLabel() const { return m_stcHeading; }
    QLabel* ExampleLabel() const { return m_stcExample; }
    // The store position of the entry shown; -1 before the first.
    int ShownEntry() const { return m_nShown; }
    QLineEdit* FindEdit() const { return m_editFind; }
    QLineEdit* PeriodEdit() const { return m_editTimer; }
    CUpDownCtrl* PeriodSpin() const { return m_spinTimer; }

    // Test seams: the rotation's random source, and the end of the program's
    // event loop (QCoreApplication::exit; a test that ended its loops for real
    // would leave later loops unable to run).
    void SetRandForTests(ExampleRotation::Rand fnRand) { m_fnRand = std::move(fnRand); }
    void SetQuitForTests(std::function<void(int)> fnQuit) { m_fnQuit = std::move(fnQuit); }
    // States a test starts from without the clicks that lead there.
    void SetLevelFilterForTests(LevelFilter nLevelFilter) { m_nLevelFilter = nLevelFilter; }
    void SetGrammarBoxHiddenForTests(bool bHidden) { m_bGrammarBoxHidden = bHidden; }

signals:
    // The level choice changed; the list follows it before the rotation
    // steps.
    void LevelFilterChanged(LevelFilter nLevelFilter);
    // The search found the entry at store position nPos: its row is selected,
    // focused and scrolled to before the panel shows it.
    void EntryFound(std::size_t nPos);
    // "Simple Game" and "About".
    void GameRequested();
    // A click on the example shown: the pattern window of its entry.
    void PatternRequested(std::size_t nPos);
    void AboutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void reject() override;

private:
    // The steps that every event of the panel and its controls passes.
    bool WatchPeriodBefore(const QEvent* event);
    static bool IsClick(const QEvent* event);
    void RememberFocus(QObject* watched, const QEvent* event);
    bool OnKeyPress(QObject* watched, const QKeyEvent* event);

    void CreateControls();
    void OnLevelChange(LevelFilter nLevelFilter);
    void RestartRotation();
    const GrammarStore* Store() const;
    void RefusePeriod(PeriodField::Error error);

    Links m_links;
    LevelFilter m_nLevelFilter = kLevelBoth;
    ExampleRotation m_rotation;
    int m_nShown = -1;
    bool m_bRotationStarted = false;
    bool m_bGrammarBoxHidden = false;
    std::u16string m_strFind;
    QPushButton* m_btnGrammarBox = nullptr;
    QLabel* m_stcHeading = nullptr;
    QLabel* m_stcExample = nullptr;
    int m_nTimer = PeriodField::kDefault;
    CUpDownCtrl* m_spinTimer = nullptr;
    QLineEdit* m_editFind = nullptr;
    QLineEdit* m_editTimer = nullptr;
    ExampleRotation::Rand m_fnRand;
    std::function<void(int)> m_fnQuit;

    QHash<int, QWidget*> m_mapItems;
    QRadioButton* m_radLevel1 = nullptr;
    QRadioButton* m_radLevel2 = nullptr;
    QRadioButton* m_radLevelBoth = nullptr;
    QBasicTimer m_timerStart;
    QBasicTimer m_timerRotate;
    int m_nRotateMs = 0;
    PeriodWatch m_watch;
    bool m_bWatching = false;
    bool m_bInWatch = false;
    QWidget* m_pLastFocus = nullptr;
    std::optional<QFont> m_fontHeading;
    std::optional<QFont> m_fontExample;
    QFont m_fontDialog;
};
