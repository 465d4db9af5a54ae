/*
 * These tests pin down what the main window shows and does: its caption, menus, command keys and
 * prompts, recent files, status bar panes, and when the lock key panes are due for a new reading.
 * A frame is built on the stack in each test that needs one and driven through its actions, menus
 * and pane calls, and the results are read back from the same widgets. Tests that depend on
 * visibility or layout show the frame first and let the event loop run before they measure. The
 * last test needs no frame: it sends events and counts the signals of a CKeyLockWatch.
 */
#include "app/CKeyLockWatch.h"
#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using F = CMainFrame;

// The visible items of a menu, "-" for a separator.
QStringList Items(const QMenu* pMenu)
{
    // Hidden actions are left out, so a list compares with what the user sees. The texts keep
    // their "&" mnemonic marks, and the expected lists must carry them too.
    QStringList items;
    for (const QAction* pAction : pMenu->actions()) {
        if (pAction->isVisible())
            items << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    }
    return items;
}

TEST(MainFrameTest, CaptionIsTheFrameTitle)
{
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("This program for Odabel ^^/, Update[2009-11-09], Ver2.0"));
}

TEST(MainFrameTest, MenusHoldTheirItemsAndSeparators)
{
    CMainFrame frame;
    const QStringList titles{"&File", "&Edit", "&View", "&Help"};
    const QList<QStringList> items{
        {"&New", "&Open...", "&Save", "Save &As...", "-", "&Restore a Backup\u2026", "-", "Recent File", "-",
         "E&xit"},
        {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "-", "Pr&eferences..."},
        {"&Status Bar", "Show Menu"},
        {"Zettelkram &Help", "&Keyboard Shortcuts", "-", "&About Zettelkram..."},
    };
    for (int i = 0; i < 4; ++i) {
        // Menu() counts from 0 in the order of these titles. Other tests rely on it: Menu(0) is
        // the File menu and Menu(2) the View menu.
        EXPECT_EQ(frame.Menu(i)->title(), titles[i]);
        EXPECT_EQ(Items(frame.Menu(i)), items[i]) << i;
    }
}

TEST(MainFrameTest, CommandsHaveTheirKeysStateAndPrompt)
{
    CMainFrame frame;
    struct Command
    {
        int nId;
        // The order counts, as the lists are compared element by element. Qt takes the first key
        // as the primary one, so Undo has Ctrl+Z before Alt+Backspace.
        QStringList keys;
        bool bEnabled;
        const char* prompt;
    };
    const Command commands[] = {
        {F::ID_FILE_NEW, {"Ctrl+N"}, true, "Create a new document"},
        {F::ID_FILE_OPEN, {"Ctrl+O"}, true, "Open an existing document"},
        {F::ID_FILE_SAVE, {"Ctrl+S"}, true, "Save the active document"},
        {F::ID_FILE_SAVE_AS, {}, true, "Save the active document with a new name"},
        {F::ID_FILE_RESTORE_BACKUP,
         {},
         true,
         "Bring back your grammar file as one of its daily backups kept it"},
        {F::ID_FILE_MRU_FILE1, {}, false, "Open this document"},
        {F::ID_APP_EXIT, {}, true, "Quit the application; prompts to save documents"},
        {F::ID_EDIT_UNDO, {"Ctrl+Z", "Alt+Backspace"}, false, "Undo the last action"},
        {F::ID_EDIT_CUT, {"Ctrl+X", "Shift+Del"}, false, "Cut the selection and put it on the Clipboard"},
        {F::ID_EDIT_COPY, {"Ctrl+C", "Ctrl+Ins"}, false, "Copy the selection and put it on the Clipboard"},
        {F::ID_EDIT_PASTE, {"Ctrl+V", "Shift+Ins"}, false, "Insert Clipboard contents"},
        {F::ID_VIEW_STATUS_BAR, {}, true, "Show or hide the status bar"},
        {F::ID_SHOW_MENU, {}, true, ""},
        {F::ID_APP_ABOUT, {}, true, "Display program information, version number and copyright"},
        {F::ID_EDIT_PREFERENCES,
         {"Ctrl+,"},
         true,
         "Change the review's retention, the new patterns a day and the panel's period"},
        {F::ID_HELP_INDEX, {"F1"}, true, "Read how the windows, the game, the review and the files work"},
        {F::ID_HELP_KEYS, {}, true, "List every key of every window"},
        {F::ID_NEXT_PANE, {"F6"}, true, ""},
        {F::ID_PREV_PANE, {"Shift+F6"}, true, ""},
    };
    for (const Command& c : commands) {
        const QAction* pAction = frame.Action(c.nId);
        // An assertion, not an expectation: the pointer is dereferenced next, so an unknown id
        // must end the test here.
        ASSERT_NE(pAction, nullptr) << c.nId;
        QStringList keys;
        // Portable text spells a key the same way on every platform and in every language, which
        // lets the table hold plain strings such as "Shift+Del".
        for (const QKeySequence& key : pAction->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
        EXPECT_EQ(keys, c.keys) << c.nId;
        EXPECT_EQ(pAction->isEnabled(), c.bEnabled) << c.nId;
        EXPECT_EQ(pAction->statusTip(), QString::fromLatin1(c.prompt)) << c.nId;
    }
}

TEST(MainFrameTest, RecentFilesReplaceTheGrayedEntry)
{
    CMainFrame frame;
    // The second path has an ampersand on purpose. A single one in a menu text would mark a
    // mnemonic and vanish, so the item must read "&2 /b/R&&D.Xml".
    frame.SetRecentFiles({"/a/one.Xml", "/b/R&D.Xml"});
    EXPECT_EQ(Items(frame.Menu(0)),
              (QStringList{"&New", "&Open...", "&Save", "Save &As...", "-", "&Restore a Backup\u2026", "-",
                           "&1 /a/one.Xml", "&2 /b/R&&D.Xml", "-", "E&xit"}));
    EXPECT_EQ(frame.RecentFileAction(1)->statusTip(), QStringLiteral("Open this document"));

    // No entry has the index -1, so a signal that never came can't pass for a choice of the first
    // file.
    int nChosen = -1;
    QObject::connect(&frame, &CMainFrame::RecentFileChosen, [&](int n) { nChosen = n; });
    frame.RecentFileAction(1)->trigger();
    // The signal carries the index from 0, not the number in the label: the item shown as "&2"
    // reports 1.
    EXPECT_EQ(nChosen, 1);

    frame.SetRecentFiles({});
    // Position 7 follows four file commands, a separator, the backup item and another separator.
    // With no files the single grayed entry is back in that place.
    EXPECT_EQ(Items(frame.Menu(0))[7], QStringLiteral("Recent File"));
    EXPECT_FALSE(frame.Action(F::ID_FILE_MRU_FILE1)->isEnabled());
}

TEST(MainFrameTest, PanesKeepTheWidthsOfTheirFirstTexts)
{
    CMainFrame frame;
    const QString strExample = QStringLiteral("Selectting a explem about grammar words")
        + QString(72, QLatin1Char(' ')) + QLatin1Char('.');
    const QStringList initial{"Selectting a grammar number         .", strExample, "Ready", "", "", ""};
    // The widths are worked out with the status bar's own font, so the checks hold whatever font
    // the machine has.
    const QFontMetrics metrics(frame.statusBar()->font());
    for (int nPane = 0; nPane < F::kPaneCount; ++nPane)
        EXPECT_EQ(frame.PaneText(nPane), initial[nPane]) << nPane;

    QList<int> widths;
    for (int nPane = 0; nPane < F::kPaneCount; ++nPane)
        widths << frame.PaneLabel(nPane)->width();
    // What a label adds around its text is measured on pane 0 and then expected on the others. If
    // the text took 200 pixels and the label 206, the extra would be 6, and a text of 30 pixels
    // would need a label of 36.
    const int nExtra = widths[0] - metrics.horizontalAdvance(initial[0]);
    EXPECT_GT(nExtra, 0);
    EXPECT_EQ(widths[1], metrics.horizontalAdvance(strExample) + nExtra);
    // This pane follows the screen and not its text "Ready": a screen 1920 pixels wide gives 480.
    EXPECT_EQ(widths[2], QGuiApplication::primaryScreen()->geometry().width() / 4);
    const char* locks[] = {"CAP", "NUM", "SCRL"};
    // The lock panes start out empty, yet they are as wide as their words, so nothing moves when a
    // word appears.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(widths[3 + i], metrics.horizontalAdvance(QString::fromLatin1(locks[i])) + nExtra);

    // Longer or shorter texts and a narrower window change no width.
    frame.SetPaneText(F::kPaneNumber, QStringLiteral("[Num:1] あっての  (1級文法)"));
    frame.SetPaneText(F::kPaneExample, QString(300, QChar(u'例')));
    frame.resize(300, 200);
    frame.show();
    // Resizing and showing take effect through posted events. Without this the old layout would be
    // measured.
    QCoreApplication::processEvents();
    for (int nPane = 0; nPane < F::kPaneCount; ++nPane)
        EXPECT_EQ(frame.PaneLabel(nPane)->width(), widths[nPane]) << nPane;
    frame.hide();
}

TEST(MainFrameTest, MenuPromptsShowInPaneTwoOnly)
{
    CMainFrame frame;
    frame.SetPaneText(F::kPaneNumber, QStringLiteral("[Num:3] わけだ  (1級文法)"));
    frame.SetPaneText(F::kPaneExample, QStringLiteral("例文"));

    frame.Action(F::ID_FILE_OPEN)->showStatusText(frame.menuBar());
    EXPECT_EQ(frame.PaneText(F::kPaneMessage), QStringLiteral("Open an existing document"));
    EXPECT_EQ(frame.PaneText(F::kPaneNumber), QStringLiteral("[Num:3] わけだ  (1級文法)"));
    EXPECT_EQ(frame.PaneText(F::kPaneExample), QStringLiteral("例文"));
    // By default QMainWindow shows a status tip as a temporary message, which covers the ordinary
    // widgets of the bar. An empty message shows that the prompt went into its pane instead.
    EXPECT_TRUE(frame.statusBar()->currentMessage().isEmpty());

    // Once the menu has closed the pane is back to "Ready".
    emit frame.Menu(0)->aboutToHide();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.PaneText(F::kPaneMessage), QStringLiteral("Ready"));
}

TEST(MainFrameTest, HoveringAnOpenMenuShowsThePrompt)
{
    CMainFrame frame;
    frame.show();
    QMenu* pView = frame.Menu(2);
    // Making the title active also pops the menu up, as a click would. The hover steps below need
    // it open, hence the assertion.
    frame.menuBar()->setActiveAction(pView->menuAction());
    QCoreApplication::processEvents();
    ASSERT_TRUE(pView->isVisible());

    pView->setActiveAction(frame.Action(F::ID_VIEW_STATUS_BAR));
    EXPECT_EQ(frame.PaneText(F::kPaneMessage), QStringLiteral("Show or hide the status bar"));
    // "Show Menu" has no prompt: the pane is empty while the menu is open.
    pView->setActiveAction(frame.Action(F::ID_SHOW_MENU));
    EXPECT_EQ(frame.PaneText(F::kPaneMessage), QString());

    pView->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.PaneText(F::kPaneMessage), QStringLiteral("Ready"));
    frame.hide();
}

TEST(MainFrameTest, StatusBarCommandTogglesBarAndCheckMark)
{
    CMainFrame frame;
    // A child of a hidden window is never visible, so the checks on the bar mean something only
    // once the frame is shown.
    frame.show();
    QAction* pToggle = frame.Action(F::ID_VIEW_STATUS_BAR);
    ASSERT_TRUE(pToggle->isChecked());

    pToggle->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_FALSE(pToggle->isChecked());
    // Texts set while hidden show when the bar comes back.
    frame.SetPaneText(F::kPaneNumber, QStringLiteral("[Num:7] 始末だ  (1級文法)"));
    pToggle->trigger();
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_EQ(frame.PaneText(F::kPaneNumber), QStringLiteral("[Num:7] 始末だ  (1級文法)"));
    frame.hide();
}

TEST(MainFrameTest, LockPanesStayBlankWhereThePlatformCannotTell)
{
    // The headless platform reports no lock state.
    CMainFrame frame;
    frame.UpdateLockPanes();
    for (int nPane : {F::kPaneCaps, F::kPaneNum, F::kPaneScroll})
        EXPECT_EQ(frame.PaneText(nPane), QString()) << nPane;
}

TEST(MainFrameTest, IdleFrameRunsNoTimer)
{
    // The frame sits beside the learner's work all day: nothing in it may
    // wake the program up while nothing happens.
    CMainFrame frame;
    frame.show();
    // The search covers all descendants, not just direct children. A timer may exist as long as it
    // is stopped; a running one is reported with its interval.
    for (const QTimer* pTimer : frame.findChildren<QTimer*>())
        EXPECT_FALSE(pTimer->isActive()) << pTimer->interval();
    frame.hide();
}

TEST(MainFrameTest, LockPanesAreReadWhenALockKeyOrTheProgramsActivationMayHaveChangedThem)
{
    // The watch is given neither the window nor the widget below, so it has to notice events sent
    // to objects it knows nothing about.
    CKeyLockWatch watch;
    int nSignals = 0;
    QObject::connect(&watch, &CKeyLockWatch::LocksMayHaveChanged, [&] { ++nSignals; });
    QWindow window;
    QWidget widget;

    const struct
    {
        QObject* pReceiver;
        QEvent::Type type;
        int nKey;
        int nExpected;
    } cases[] = {
        {&window, QEvent::KeyPress, Qt::Key_CapsLock, 1},
        {&window, QEvent::KeyRelease, Qt::Key_CapsLock, 1},
        {&window, QEvent::KeyRelease, Qt::Key_NumLock, 1},
        {&window, QEvent::KeyPress, Qt::Key_ScrollLock, 1},
        {&window, QEvent::KeyPress, Qt::Key_A, 0},
        {&window, QEvent::KeyRelease, Qt::Key_Shift, 0},
        // The same key again on its way through the widgets is not read twice.
        {&widget, QEvent::KeyPress, Qt::Key_CapsLock, 0},
    };
    for (const auto& c : cases) {
        // The count starts anew for each event, so nExpected is what that one event causes.
        nSignals = 0;
        QKeyEvent event(c.type, c.nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(c.pReceiver, &event);
        EXPECT_EQ(nSignals, c.nExpected) << c.type << " " << c.nKey;
    }

    nSignals = 0;
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activate);
    EXPECT_EQ(nSignals, 1);
    // Lock keys may be pressed while another program has the keyboard, so becoming active calls
    // for a new reading. Becoming inactive does not.
    for (const auto& [state, nExpected] :
         {std::pair{Qt::ApplicationActive, 1}, std::pair{Qt::ApplicationInactive, 0}}) {
        nSignals = 0;
        QApplicationStateChangeEvent change(state);
        QCoreApplication::sendEvent(qApp, &change);
        EXPECT_EQ(nSignals, nExpected) << state;
    }
}

} // namespace
