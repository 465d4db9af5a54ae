/*
 * Builds the main window: its menus, a status bar of fixed-width panes, and the handling of
 * dropped files and of closing. Commands are created once in the constructor and kept in a map by
 * id; most have no handler here and are reached through Action(), while recent files and drops are
 * announced by signals. The message pane is shared by menu prompts and the resting text, which is
 * "Ready" or the last save failure. Menu prompts replace it for a while, and IdleText() decides
 * what comes back.
 */
#include "CMainFrame.h"

#include "CKeyLockState.h"
#include "CKeyLockWatch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString kReady = QStringLiteral("Ready");

// Each pane keeps the width of its first text; pane 1 is made wide by its blanks.
QString InitialPaneText(int nPane)
{
    // These texts also set the pane widths in CreateStatusBar, so changing one changes the layout.
    // The message pane falls to the default and gets an empty text, since its width comes from the
    // screen instead.
    switch (nPane) {
    case CMainFrame::kPaneNumber:
        return QStringLiteral("Selectting a grammar number         .");
    case CMainFrame::kPaneExample:
        return QStringLiteral("Selectting a explem about grammar words") + QString(72, QLatin1Char(' '))
            + QLatin1Char('.');
    case CMainFrame::kPaneCaps:
        return QStringLiteral("CAP");
    case CMainFrame::kPaneNum:
        return QStringLiteral("NUM");
    case CMainFrame::kPaneScroll:
        return QStringLiteral("SCRL");
    default:
        return {};
    }
}

// Holds the panes side by side at their fixed widths. When the window is
// narrower than the panes, the ones on the right are cut at its edge instead
// of being squeezed over each other.
class PaneStrip : public QWidget
{
public:
    using QWidget::QWidget;

    // The label needs its final width before it is added, because Place() reads that width and
    // never changes it. Reparenting hands the label's ownership to the strip.
    void AddPane(QLabel* pLabel)
    {
        pLabel->setParent(this);
        m_panes.push_back(pLabel);
        Place();
    }

    // The height comes from the labels' size hints and not from their present heights, which
    // Place() has set to the strip's own height. A gap is counted after each pane, the last
    // included: widths of 100 and 50 give 154.
    QSize sizeHint() const override
    {
        int nWidth = 0;
        int nHeight = 0;
        for (const QLabel* pLabel : m_panes) {
            nWidth += pLabel->width() + kGap;
            nHeight = std::max(nHeight, pLabel->sizeHint().height());
        }
        return {nWidth, nHeight};
    }

    // A minimum width of zero lets the window become narrower than its panes; otherwise their
    // fixed widths would limit how far it can shrink.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { Place(); }

private:
    static constexpr int kGap = 2;

    // Lays the panes out from the left, changing only position and height. With widths 100 and 50
    // the panes start at 0 and 102, and a third would start at 154.
    void Place()
    {
        int x = 0;
        for (QLabel* pLabel : m_panes) {
            pLabel->setGeometry(x, 0, pLabel->width(), height());
            x += pLabel->width() + kGap;
        }
    }

    std::vector<QLabel*> m_panes;
};

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    // The document's name is never added to the caption.
    setWindowTitle(FrameTitle());
    setAcceptDrops(true);
    CreateMenus();
    CreateStatusBar();
}

CMainFrame::~CMainFrame() = default;

QString CMainFrame::FrameTitle()
{
    return QStringLiteral("This program for Odabel ^^/, Update[2009-11-09], Ver2.0");
}

QAction* CMainFrame::AddCommand(QMenu* pMenu, int nId, const QString& strText, const QString& strPrompt,
                                const QList<QKeySequence>& shortcuts)
{
    // The frame owns every action, whichever menu shows it. The id is stored twice: as the
    // action's data, for a handler that receives only the action, and as the map key, for
    // Action().
    auto* pAction = new QAction(strText, this);
    pAction->setData(nId);
    pAction->setStatusTip(strPrompt);
    pAction->setShortcuts(shortcuts);
    // A shortcut works only when its action belongs to a widget, so a command without a menu is
    // added to the frame itself.
    if (pMenu)
        pMenu->addAction(pAction);
    else
        addAction(pAction);
    m_mapCommands[nId] = pAction;
    return pAction;
}

void CMainFrame::CreateMenus()
{
    const auto keys = [](std::initializer_list<QKeySequence> list) { return QList<QKeySequence>(list); };

    QMenu* pFile = m_menus[0] = menuBar()->addMenu(QStringLiteral("&File"));
    AddCommand(pFile, ID_FILE_NEW, QStringLiteral("&New"), QStringLiteral("Create a new document"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_N)}));
    AddCommand(pFile, ID_FILE_OPEN, QStringLiteral("&Open..."), QStringLiteral("Open an existing document"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_O)}));
    AddCommand(pFile, ID_FILE_SAVE, QStringLiteral("&Save"), QStringLiteral("Save the active document"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_S)}));
    AddCommand(pFile, ID_FILE_SAVE_AS, QStringLiteral("Save &As..."),
               QStringLiteral("Save the active document with a new name"));
    pFile->addSeparator();
    AddCommand(pFile, ID_FILE_RESTORE_BACKUP, QStringLiteral("&Restore a Backup\u2026"),
               QStringLiteral("Bring back your grammar file as one of its daily backups kept it"));
    pFile->addSeparator();
    // The placeholder shares its id with the first recent-file action created below. Only the
    // placeholder enters the command map, so Action() with that id returns it; the file items are
    // reached through RecentFileAction().
    m_pRecentPlaceholder = AddCommand(pFile, ID_FILE_MRU_FILE1, QStringLiteral("Recent File"),
                                      QStringLiteral("Open this document"));
    // All the slots are created once, hidden and without text. SetRecentFiles later changes only
    // their text and visibility, so their place in the menu and their connections stay as they
    // are.
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* pAction = new QAction(this);
        pAction->setStatusTip(QStringLiteral("Open this document"));
        pAction->setData(ID_FILE_MRU_FILE1 + i);
        pAction->setVisible(false);
        // The index is captured by value, and the signal carries only that index, 0 for the first
        // item. A receiver therefore has to look it up in the same order of files that
        // SetRecentFiles was given.
        connect(pAction, &QAction::triggered, this, [this, i] { emit RecentFileChosen(i); });
        pFile->addAction(pAction);
        m_recentActions[static_cast<std::size_t>(i)] = pAction;
    }
    pFile->addSeparator();
    QAction* pExit = AddCommand(pFile, ID_APP_EXIT, QStringLiteral("E&xit"),
                                QStringLiteral("Quit the application; prompts to save documents"));
    // Menu roles matter on macOS, where Qt moves such items into the application menu.
    pExit->setMenuRole(QAction::QuitRole);
    // Exit closes the window instead of quitting directly, so it takes the same way through
    // closeEvent as the window's close button.
    connect(pExit, &QAction::triggered, this, &QWidget::close);

    // The Edit commands have no handler in this program: always disabled.
    QMenu* pEdit = m_menus[1] = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(pEdit, ID_EDIT_UNDO, QStringLiteral("&Undo"), QStringLiteral("Undo the last action"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    pEdit->addSeparator();
    AddCommand(pEdit, ID_EDIT_CUT, QStringLiteral("Cu&t"),
               QStringLiteral("Cut the selection and put it on the Clipboard"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
    AddCommand(pEdit, ID_EDIT_COPY, QStringLiteral("&Copy"),
               QStringLiteral("Copy the selection and put it on the Clipboard"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    AddCommand(pEdit, ID_EDIT_PASTE, QStringLiteral("&Paste"), QStringLiteral("Insert Clipboard contents"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}));
    for (int nId : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        m_mapCommands[nId]->setEnabled(false);
    pEdit->addSeparator();
    AddCommand(pEdit, ID_EDIT_PREFERENCES, QStringLiteral("Pr&eferences..."),
               QStringLiteral("Change the review's retention, the new patterns a day and the panel's period"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_Comma)}))
        ->setMenuRole(QAction::PreferencesRole);

    QMenu* pView = m_menus[2] = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* pStatusBar = AddCommand(pView, ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"),
                                     QStringLiteral("Show or hide the status bar"));
    pStatusBar->setCheckable(true);
    pStatusBar->setChecked(true);
    // Connected after setChecked(true), so building the menu does not already call the slot.
    connect(pStatusBar, &QAction::toggled, this, [this](bool bOn) { statusBar()->setVisible(bOn); });
    AddCommand(pView, ID_SHOW_MENU, QStringLiteral("Show Menu"), QString());

    // Study: ways in beside the game, from the answers the game logs. Its
    // shortcuts work from every window that carries its actions.
    QMenu* pStudy = m_menus[4] = menuBar()->addMenu(QStringLiteral("&Study"));
    AddCommand(pStudy, ID_STUDY_REVIEW, ReviewCommandText(std::nullopt),
               QStringLiteral("Play a game of the patterns due for review, then a few new ones"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_R)}));
    AddCommand(pStudy, ID_STUDY_PROGRESS, QStringLiteral("&Progress..."),
               QStringLiteral("Show charts of your answers, what you keep and what is due"),
               keys({QKeySequence(Qt::CTRL | Qt::Key_P)}));
    AddCommand(
        pStudy, ID_STUDY_PATTERN, QStringLiteral("Pattern &Window"),
        QStringLiteral("Show what the pattern means, its neighbours, its examples and your answers to it"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_I)}));
    // Starts disabled and without a word, the same state that SetTakeBack gives for an empty word.
    AddCommand(pStudy, ID_STUDY_TAKE_BACK, TakeBackCommandText(QString()),
               QStringLiteral("Take back the last miss: the word you chose fitted the sentence too"),
               keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}))
        ->setEnabled(false);
    pStudy->addSeparator();
    AddCommand(pStudy, ID_STUDY_FIT, QStringLiteral("&Fit the Schedule to My Answers..."),
               QStringLiteral("Fit the schedule's parameters to how you remember, from your review log"));
    // By default a shortcut answers only in the active window that holds its action; this context
    // widens it to the whole program. The fitting command is left out because it has no shortcut.
    for (int nId : {ID_STUDY_REVIEW, ID_STUDY_PROGRESS, ID_STUDY_PATTERN, ID_STUDY_TAKE_BACK})
        m_mapCommands[nId]->setShortcutContext(Qt::ApplicationShortcut);
    // The panel's level buttons, for a learner without a pointer: each item
    // clicks its button.
    pStudy->addSeparator();
    // An action group is exclusive by default, so checking one level unchecks the others, and
    // exactly one stays checked once the first has been set below.
    auto* pLevels = new QActionGroup(this);
    const auto level = [&](int nId, const char* text, const char* prompt) {
        QAction* pAction = AddCommand(pStudy, nId, QString::fromLatin1(text), QString::fromLatin1(prompt));
        pAction->setCheckable(true);
        pLevels->addAction(pAction);
    };
    level(ID_STUDY_LEVEL1, "Level &1", "Study the level 1 patterns only");
    level(ID_STUDY_LEVEL2, "Level &2", "Study the level 2 patterns only");
    level(ID_STUDY_LEVEL_BOTH, "&Level 1+2", "Study the patterns of both levels");
    m_mapCommands[ID_STUDY_LEVEL_BOTH]->setChecked(true);
    // Qt emits aboutToShow before the menu appears, so a listener can still refresh the texts, for
    // example through SetReviewCounts, before the learner sees them.
    connect(pStudy, &QMenu::aboutToShow, this, &CMainFrame::StudyMenuAboutToShow);

    // Help has index 3 and Study index 4, although Study stands to the left of Help in the bar.
    // The indexes that Menu() takes are therefore not positions on the bar.
    QMenu* pHelp = m_menus[3] = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(pHelp, ID_HELP_INDEX, QStringLiteral("Zettelkram &Help"),
               QStringLiteral("Read how the windows, the game, the review and the files work"),
               keys({QKeySequence(Qt::Key_F1)}));
    AddCommand(pHelp, ID_HELP_KEYS, QStringLiteral("&Keyboard Shortcuts"),
               QStringLiteral("List every key of every window"));
    // F1 and the preferences work from every window of the program.
    m_mapCommands[ID_HELP_INDEX]->setShortcutContext(Qt::ApplicationShortcut);
    m_mapCommands[ID_EDIT_PREFERENCES]->setShortcutContext(Qt::ApplicationShortcut);
    pHelp->addSeparator();
    AddCommand(pHelp, ID_APP_ABOUT, QStringLiteral("&About Zettelkram..."),
               QStringLiteral("Display program information, version number and copyright"))
        ->setMenuRole(QAction::AboutRole);

    // Next and previous pane: the keys are taken and nothing happens.
    AddCommand(nullptr, ID_NEXT_PANE, QString(), QString(), keys({QKeySequence(Qt::Key_F6)}));
    AddCommand(nullptr, ID_PREV_PANE, QString(), QString(), keys({QKeySequence(Qt::SHIFT | Qt::Key_F6)}));

    // Back to "Ready" once a menu has closed.
    for (QMenu* pMenu : m_menus)
        connect(pMenu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { ShowMessageText(IdleText()); }); });

    // Sets the starting state, with the placeholder shown and the slots hidden. It must follow the
    // creation of those actions, because it uses them without a null check.
    SetRecentFiles({});
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* pBar = statusBar();
    pBar->setSizeGripEnabled(true);
    const QFontMetrics metrics(pBar->font());
    // A window without a screen of its own falls back to the primary one, and without that to a
    // width of 1024. The message pane takes a quarter: 480 pixels on a screen 1920 wide, 256 in
    // the last case.
    const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    const int nScreenWidth = pScreen ? pScreen->geometry().width() : 1024;
    auto* pStrip = new PaneStrip(pBar);
    pStrip->setObjectName(QStringLiteral("Panes"));
    for (int nPane = 0; nPane < kPaneCount; ++nPane) {
        auto* pLabel = new QLabel(pBar);
        pLabel->setObjectName(QStringLiteral("Pane%1").arg(nPane));
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pLabel->setContentsMargins(2, 0, 2, 0);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setWordWrap(false);
        const QString strInitial = InitialPaneText(nPane);
        // Kept because the lock panes are blanked and filled again while the program runs;
        // UpdateLockPanes takes their text from here.
        m_paneInitialTexts[static_cast<std::size_t>(nPane)] = strInitial;
        // Room for the frame on both sides plus the left and right margins of 2 set above: a frame
        // width of 1 gives 6 pixels.
        const int nFrame = 2 * pLabel->frameWidth() + 4;
        const int nWidth =
            nPane == kPaneMessage ? nScreenWidth / 4 : metrics.horizontalAdvance(strInitial) + nFrame;
        // The width is fixed once, from the first text. A longer text later is cut off, and a
        // blank one leaves the panes to its right where they are.
        pLabel->setFixedWidth(nWidth);
        pLabel->setText(strInitial);
        pStrip->AddPane(pLabel);
        m_panes[static_cast<std::size_t>(nPane)] = pLabel;
    }
    pBar->addWidget(pStrip, 1);
    // Comes after the loop, since the text reaches the label through m_panes.
    ShowMessageText(IdleText());

    // The lock panes show their text only while the lock is on. They are read
    // when a lock key or the program's activation may have changed them, so
    // that an idle program asks the window system nothing.
    UpdateLockPanes();
    // Where the lock state cannot be read now, no watch is installed, and the lock panes stay
    // blank as the call above left them. The watch is a child of the frame and goes with it.
    if (CKeyLockState::Read())
        connect(new CKeyLockWatch(this), &CKeyLockWatch::LocksMayHaveChanged, this,
                &CMainFrame::UpdateLockPanes);
}

QAction* CMainFrame::Action(int nId) const
{
    // An unknown id gives null, so callers have to check the result; operator[] would add an empty
    // entry instead.
    const auto it = m_mapCommands.find(nId);
    return it == m_mapCommands.end() ? nullptr : it->second;
}

QString CMainFrame::ReviewCommandText(const std::optional<ReviewCounts>& counts)
{
    const QString strText = QStringLiteral("&Review due patterns");
    if (!counts)
        return strText;
    // Either count is enough for the numbers to appear: 0 due and 3 new gives "(0 due, 3 new)".
    // Only when both are zero does the next due date matter, and without one the text ends in
    // "(none due)". Missing counts leave the bare command text.
    if (counts->nDue != 0 || counts->nNew != 0)
        return strText + QStringLiteral(" (%1 due, %2 new)").arg(counts->nDue).arg(counts->nNew);
    if (!counts->strNextDue.isEmpty())
        return strText + QStringLiteral(" (none due until %1)").arg(counts->strNextDue);
    return strText + QStringLiteral(" (none due)");
}

QString CMainFrame::TakeBackCommandText(const QString& strWord)
{
    const QString strText = QStringLiteral("My Answer Fitted &Too");
    return strWord.isEmpty() ? strText : strText + QStringLiteral(" (%1)").arg(strWord);
}

void CMainFrame::SetTakeBack(const QString& strWord)
{
    // at() relies on CreateMenus having added this command; it would throw for a missing id. Text
    // and enabled state are set together, so the item can be chosen only while it names a word.
    QAction* pAction = m_mapCommands.at(ID_STUDY_TAKE_BACK);
    pAction->setText(TakeBackCommandText(strWord));
    pAction->setEnabled(!strWord.isEmpty());
}

void CMainFrame::SetReviewCounts(const std::optional<ReviewCounts>& counts)
{
    m_mapCommands.at(ID_STUDY_REVIEW)->setText(ReviewCommandText(counts));
}

QMenu* CMainFrame::Menu(int nIndex) const
{
    // The range check comes before the cast, so a negative index gives null and is not turned into
    // a huge unsigned one.
    return nIndex >= 0 && nIndex < static_cast<int>(m_menus.size())
        ? m_menus[static_cast<std::size_t>(nIndex)]
        : nullptr;
}

void CMainFrame::SetPaneText(int nPane, const QString& strText)
{
    // A pane number out of range is ignored here, and PaneText answers it with an empty string;
    // both rely on the check in PaneLabel.
    if (QLabel* pLabel = PaneLabel(nPane))
        pLabel->setText(strText);
}

QString CMainFrame::PaneText(int nPane) const
{
    const QLabel* pLabel = PaneLabel(nPane);
    return pLabel ? pLabel->text() : QString();
}

QLabel* CMainFrame::PaneLabel(int nPane) const
{
    return nPane >= 0 && nPane < kPaneCount ? m_panes[static_cast<std::size_t>(nPane)] : nullptr;
}

void CMainFrame::SetRecentFiles(const QStringList& files)
{
    // Files beyond the number of slots are dropped from the end, so the caller's first entries are
    // the ones shown.
    const int nCount = static_cast<int>(std::min<qsizetype>(files.size(), kRecentFileCount));
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* pAction = m_recentActions[static_cast<std::size_t>(i)];
        if (i < nCount) {
            // "&&" keeps an ampersand of the path from becoming a mnemonic.
            QString strName = QDir::toNativeSeparators(files[i]);
            strName.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The first "&" makes the number the item's mnemonic: "/home/a&b" in slot 0 becomes
            // "&1 /home/a&&b" and shows as "1 /home/a&b". The path is inserted last, so a percent
            // sign in it is not taken for a marker.
            pAction->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(strName));
        }
        pAction->setVisible(i < nCount);
    }
    // The placeholder and the file items are never visible together. It stays disabled even when
    // shown, so it is only a notice and cannot be chosen.
    m_pRecentPlaceholder->setVisible(nCount == 0);
    m_pRecentPlaceholder->setEnabled(false);
}

QAction* CMainFrame::RecentFileAction(int nIndex) const
{
    return nIndex >= 0 && nIndex < kRecentFileCount ? m_recentActions[static_cast<std::size_t>(nIndex)]
                                                    : nullptr;
}

void CMainFrame::UpdateLockPanes()
{
    const std::optional<CKeyLockState> state = CKeyLockState::Read();
    // An unreadable state counts as off for all three keys, which blanks their panes.
    const bool bCaps = state && state->bCaps;
    const bool bNum = state && state->bNum;
    const bool bScroll = state && state->bScroll;
    SetPaneText(kPaneCaps, bCaps ? m_paneInitialTexts[kPaneCaps] : QString());
    SetPaneText(kPaneNum, bNum ? m_paneInitialTexts[kPaneNum] : QString());
    SetPaneText(kPaneScroll, bScroll ? m_paneInitialTexts[kPaneScroll] : QString());
}

QString CMainFrame::IdleText() const
{
    // ShowSaveFailure compares the pane with this text to learn whether it is at rest, so text put
    // there as the resting state has to come from here.
    return m_strSaveFailure.isEmpty() ? kReady : QStringLiteral("Not saved: ") + m_strSaveFailure;
}

void CMainFrame::ShowSaveFailure(const QString& strCause)
{
    // Must be worked out before the cause is stored, because IdleText() depends on it. With
    // "Ready" on show and the cause "disk full", bIdle is true and the pane turns to "Not saved:
    // disk full"; computed afterwards, the comparison would fail and the old text would stay. An
    // empty cause brings "Ready" back the same way. A pane blanked by an open menu is not idle
    // either, so the new text then waits for the menu to close.
    const bool bIdle = PaneText(kPaneMessage) == IdleText();
    m_strSaveFailure = strCause;
    // A menu prompt on show keeps the pane until its menu closes.
    if (bIdle)
        ShowMessageText(IdleText());
}

void CMainFrame::ShowMessageText(const QString& strText)
{
    SetPaneText(kPaneMessage, strText);
}

bool CMainFrame::event(QEvent* pEvent)
{
    // Menu prompts go to pane 2 only; the base class would cover every pane
    // with a temporary message.
    if (pEvent->type() == QEvent::StatusTip) {
        // Qt also sends this event with an empty tip when the pointer leaves an item, so an empty
        // tip is a signal to clear the prompt and not an error.
        const QString strTip = static_cast<QStatusTipEvent*>(pEvent)->tip();
        // An item without a prompt, a separator or a menu title shows nothing
        // while a menu is open; with every menu closed the pane says "Ready".
        if (!strTip.isEmpty())
            ShowMessageText(strTip);
        else
            ShowMessageText(QApplication::activePopupWidget() ? QString() : IdleText());
        return true;
    }
    return QMainWindow::event(pEvent);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // Closing the main window ends the program, panel and game included.
    pEvent->accept();
    // Leaves the event loop explicitly, because other windows may still be open and would
    // otherwise keep the program running. The loop ends only after this handler has returned to
    // it.
    QCoreApplication::exit(0);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without this acceptance Qt sends no drop event. The test is wider than the one in dropEvent:
    // a dragged web link is accepted here, and the drop then does nothing because it is not a
    // local file.
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    // One document at a time: the first local file dropped opens.
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        if (url.isLocalFile()) {
            pEvent->acceptProposedAction();
            // The drag may come from another program that still has the focus, so the frame is
            // brought forward before listeners hear of the file.
            activateWindow();
            emit FileDropped(url.toLocalFile());
            return;
        }
    }
}
