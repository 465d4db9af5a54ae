/*
 * Drives the panel through its wiring to the main window, the list, the document and the settings,
 * and checks what the user would see. The fixture's Open() builds the window, the view and the
 * WindowWiring, takes the panel from the wiring and gives it a predictable random source. Tests
 * then call OnTimer and the click handlers directly, or send Qt events through Deliver and Key, so
 * none of them waits for a real timer. Results are read back from the labels, the settings and the
 * message texts gathered in boxes. Open() has to come before the helpers that read the panel,
 * since it sets m_pDlg.
 */
#include "RecordingBoxes.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "panel/CUpDownCtrl.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "document/Settings.h"
#include "view/CZettelkramView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSection = QString::fromLatin1(Settings::kSection);

// The example is derived from the word, so a test can work out the expected text: につけ gives
// 例文：につけ.
GrammarRecord Entry(int nNum, std::u16string word, int nLevel)
{
    return GrammarRecord{nNum, word, u"例文：" + word, nLevel, 0};
}

// Levels 1, 2, 1, 2, 3, 1, with the trailer record; "ものの" twice.
GrammarStore FixtureStore()
{
    GrammarStore store{Entry(1, u"につけ", 1),   Entry(2, u"ものの", 2), Entry(3, u"わけだ", 1),
                       Entry(4, u"ばかりに", 2), Entry(5, u"とする", 3), Entry(6, u"ものの", 1)};
    // The trailer is a copy of the last entry, so the store holds seven records for six entries.
    // The rotation order is expected to be 0 to 5, without the trailer's position 6.
    store.push_back(store.back());
    return store;
}

// The main window with the list, and the panel the list opens, as at start-up.
class PanelTest : public ::testing::Test
{
protected:
    // The settings outlive a single test, so both entries get their defaults here as well as in
    // TearDown. A test that wants other values writes them before it calls Open(), because the
    // panel reads them as it is opened.
    void SetUp() override
    {
        SetMessageBoxes(&boxes);
        Settings::WriteInt(kSection, QStringLiteral("Timer"), 30);
        Settings::WriteInt(kSection, QStringLiteral("Level"), 0);
        doc.Store() = FixtureStore();
    }

    void TearDown() override
    {
        // The wiring was built on the view, and the frame owns the view, so the wiring goes first.
        // The recorder is unhooked only after the windows are gone and before boxes itself is
        // destroyed.
        windows.reset();
        frame.reset();
        SetMessageBoxes(nullptr);
        Settings::WriteInt(kSection, QStringLiteral("Timer"), 30);
        Settings::WriteInt(kSection, QStringLiteral("Level"), 0);
    }

    // Opens the panel as the application does; the shuffle keeps the store
    // order.
    CMenuDlg& Open()
    {
        // A test may call Open() several times. The old wiring must go before the next line but
        // one replaces the frame, which deletes the old view that the wiring was given.
        windows.reset();
        frame = std::make_unique<QMainWindow>();
        pView = new CZettelkramView(&doc);
        // The frame takes ownership of the view here, so pView is only a borrowed pointer that is
        // good until the frame is replaced or reset.
        frame->setCentralWidget(pView);
        frame->resize(800, 400);
        frame->show();
        windows = std::make_unique<WindowWiring>(doc, *pView);
        windows->OnShowMenu();
        m_pDlg = windows->Panel();
        // The source returns 1, 2, 3 and so on. The counter is shared with the lambda because the
        // panel goes on calling it after Open() has returned. It must be in place before the
        // start-up tick, after which the tests expect the unshuffled order.
        auto next = std::make_shared<int>(0);
        m_pDlg->SetRandForTests([next] { return ++*next; });
        pView->FillGrammarList();
        return *m_pDlg;
    }

    QString Heading() const { return m_pDlg->HeadingLabel()->text(); }
    QString Example() const { return m_pDlg->ExampleLabel()->text(); }
    // Gives null when the id belongs to a control that is not a push button.
    QPushButton* Button(int nId) const { return qobject_cast<QPushButton*>(m_pDlg->GetDlgItem(nId)); }
    // A button's text as shown: its Alt letter underlined, not marked.
    static QString Shown(const QAbstractButton* pButton)
    {
        // A doubled ampersand stands for a real one, so it is parked as \1 while the single
        // markers are removed, then put back as one. "&Save && E&xit" becomes "Save & Exit".
        return QString(pButton->text())
            .replace(QStringLiteral("&&"), QStringLiteral("\1"))
            .remove(QLatin1Char('&'))
            .replace(QStringLiteral("\1"), QStringLiteral("&"));
    }

    // An event through the panel's watch, as the event loop would deliver it:
    // a key release for a control, a timer tick of no panel timer for the panel.
    void Deliver(QWidget* pTarget)
    {
        if (pTarget == m_pDlg) {
            // Timer ids from Qt are positive, so -1 cannot match a running timer: the panel's
            // watch sees an event, but no tick of the start-up or rotation timer is faked.
            QTimerEvent tick(-1);
            QCoreApplication::sendEvent(pTarget, &tick);
        } else {
            // Releasing Shift enters no text and presses no button, so a change seen afterwards
            // comes from the watch and not from the control's own handling.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(pTarget, &release);
        }
    }

    void Key(QWidget* pTarget, int nKey)
    {
        // The event carries a key code but no text, and no release follows. sendEvent returns
        // after the handling is done, so the caller can check the result on the next line.
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(pTarget, &press);
    }

    // Members are destroyed in reverse order, so boxes and doc outlast the frame and the wiring
    // that use them.
    RecordingBoxes boxes;
    CZettelkramDoc doc;
    std::unique_ptr<QMainWindow> frame;
    CZettelkramView* pView = nullptr;
    std::unique_ptr<WindowWiring> windows;
    // Not owned here: the panel is a child of the frame. Tests that delete it early also set this
    // to null, and Open() must run again before Heading(), Example() or Button() is used.
    CMenuDlg* m_pDlg = nullptr;
};

TEST_F(PanelTest, TemplateControlsStandWhereTheDialogUnitsPutThem)
{
    CMenuDlg& dlg = Open();
    struct Control
    {
        int nId;
        // Null means that the control has no text to compare, as with the spin arrows; an empty
        // string means that its text must be empty.
        const char* caption;
        // In dialog units, which MapDialogRect turns into pixels, so the table holds whatever size
        // the dialog font gives those units.
        int x, y, cx, cy;
    };
    const Control controls[] = {
        {IDC_LEVEL1, "Level 1", 16, 19, 44, 10},
        {IDC_LEVEL2, "Level 2", 68, 19, 44, 10},
        {IDC_LEVEL_BOTH, "Level 1+2", 114, 19, 44, 10},
        {IDC_FIND, "", 31, 41, 94, 12},
        {IDC_SEARCH, "Search!", 128, 40, 39, 15},
        {IDC_GRAMMAR_BOX, "Showing grammar box", 173, 16, 76, 15},
        {IDC_GAME, "Simple Game", 261, 16, 76, 15},
        {IDC_ABOUT, "About", 261, 38, 76, 15},
        {IDC_EXIT, "Exit", 350, 16, 66, 38},
        {IDC_HEADING, "", 16, 74, 392, 19},
        {IDC_EXAMPLE, "", 15, 99, 394, 32},
        {IDC_TIMER, "30", 212, 38, 27, 16},
        {IDC_TIMER_SPIN, nullptr, 238, 37, 12, 17},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.nId);
        QWidget* pControl = dlg.GetDlgItem(c.nId);
        ASSERT_NE(pControl, nullptr);
        EXPECT_EQ(pControl->geometry(), dlg.MapDialogRect(c.x, c.y, c.cx, c.cy));
        QString text;
        // A control that is none of the three kinds leaves text empty, which is why the spin
        // control needs the null caption.
        if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
            text = Shown(pButton);
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
            text = pEdit->text();
        else if (auto* pLabel = qobject_cast<QLabel*>(pControl))
            text = pLabel->text();
        if (c.caption) {
            EXPECT_EQ(text, QString::fromUtf8(c.caption));
        }
    }

    // Group boxes and fixed labels are looked up by their caption, not by an id. A missing one
    // leaves pFound null and stops the test before its geometry is read.
    struct Frame
    {
        const char* caption;
        int x, y, cx, cy;
    };
    const Frame frames[] = {
        {"JLPT studying option", 7, 7, 336, 51},
        {"Example a using grammar", 7, 60, 409, 77},
        {"Find", 15, 43, 18, 10},
        {"Timer (s)", 177, 41, 29, 9},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.caption);
        QWidget* pFound = nullptr;
        for (QGroupBox* pGroup : dlg.findChildren<QGroupBox*>())
            if (pGroup->title() == QString::fromUtf8(f.caption))
                pFound = pGroup;
        for (QLabel* pLabel : dlg.findChildren<QLabel*>())
            if (pLabel->text() == QString::fromUtf8(f.caption))
                pFound = pLabel;
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->geometry(), dlg.MapDialogRect(f.x, f.y, f.cx, f.cy));
    }

    EXPECT_EQ(dlg.size(), dlg.MapDialogRect(0, 0, 423, 144).size());
    // Equal minimum and maximum sizes mean that the user cannot resize the panel.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zettelkram~~"));
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.parentWidget(), frame.get());
}

TEST_F(PanelTest, TabVisitsTheTemplateOrderAndPassesTheRadioGroupBy)
{
    CMenuDlg& dlg = Open();
    QList<int> visited;
    QWidget* pWidget = dlg.GetDlgItem(IDC_FIND);
    // The focus chain is a ring, so the walk can start at the find box. It ends after seven stops,
    // and the limit of 40 ends it too if fewer than seven widgets qualify.
    for (int i = 0; i < 40 && visited.size() < 7; ++i) {
        // The whole TabFocus mask has to match, since it shares bits with other focus policies.
        // The window check leaves out widgets that belong to another window.
        if ((pWidget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && pWidget->window() == &dlg)
            visited << dlg.findChildren<QWidget*>().indexOf(pWidget);
        pWidget = pWidget->nextInFocusChain();
    }
    // Both lists hold positions in findChildren, so they can be compared directly. A radio button
    // among the first seven stops would make them differ.
    QList<int> expected;
    for (int nId : {IDC_FIND, IDC_SEARCH, IDC_GRAMMAR_BOX, IDC_GAME, IDC_ABOUT, IDC_EXIT, IDC_TIMER})
        expected << dlg.findChildren<QWidget*>().indexOf(dlg.GetDlgItem(nId));
    EXPECT_EQ(visited, expected);

    // One exclusive group: checking one unchecks the others.
    auto* pLevel1 = qobject_cast<QRadioButton*>(dlg.GetDlgItem(IDC_LEVEL1));
    pLevel1->click();
    EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_LEVEL1));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_LEVEL2));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_LEVEL_BOTH));
    // click() on a button does not move the focus, so the find box still has the one it got when
    // the panel opened.
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDC_FIND)) << "the find box has the focus first";
}

TEST_F(PanelTest, InitialisationReadsLevelAndTimerAndStartsBothTimers)
{
    struct Case
    {
        int nLevel;
        int nTimer;
        int nFilter;
        int nChecked;
        int nPeriod;
    };
    // Filter 0 stands for both levels. The periods 10 and 180 are the accepted ends; 9 and 181 lie
    // one step outside and fall back to 30, just as the levels -1 and 3 fall back to 0.
    const Case cases[] = {
        {0, 30, 0, IDC_LEVEL_BOTH, 30}, {1, 45, 1, IDC_LEVEL1, 45},      {2, 10, 2, IDC_LEVEL2, 10},
        {2, 180, 2, IDC_LEVEL2, 180},   {3, 181, 0, IDC_LEVEL_BOTH, 30}, // out of range: the defaults
        {-1, 9, 0, IDC_LEVEL_BOTH, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLevel);
        Settings::WriteInt(kSection, QStringLiteral("Level"), c.nLevel);
        Settings::WriteInt(kSection, QStringLiteral("Timer"), c.nTimer);
        CMenuDlg& dlg = Open();
        EXPECT_EQ(dlg.GetLevelFilter(), c.nFilter);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(c.nChecked));
        EXPECT_EQ(dlg.Period(), c.nPeriod);
        EXPECT_EQ(dlg.PeriodEdit()->text(), QString::number(c.nPeriod));
        EXPECT_TRUE(dlg.IsTimerRunning(IDT_PANEL_START));
        EXPECT_TRUE(dlg.IsTimerRunning(IDT_PANEL_ROTATE));
        EXPECT_EQ(dlg.RotationIntervalMs(), c.nPeriod * 1000);
        EXPECT_EQ(dlg.GetLinks().pMainFrame, frame.get());
        // Opening the panel minimises the main window, and the panel counts the grammar box as
        // hidden from the start.
        EXPECT_TRUE(frame->isMinimized());
        EXPECT_TRUE(dlg.IsGrammarBoxHidden());
        EXPECT_FALSE(dlg.IsRotationStarted());
        EXPECT_TRUE(Heading().isEmpty());
        // The stored entries are read, never written back.
        EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Level"), 99), c.nLevel);
        EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Timer"), 99), c.nTimer);
        // Each case needs a panel that reads the settings afresh. Clearing the pointer keeps the
        // helpers from reaching the deleted one.
        delete m_pDlg;
        m_pDlg = nullptr;
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(PanelTest, StartupTickShowsTheFirstOfTheOrderOnceInAzukiFont)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    EXPECT_FALSE(dlg.IsTimerRunning(IDT_PANEL_START));
    EXPECT_TRUE(dlg.IsTimerRunning(IDT_PANEL_ROTATE));
    EXPECT_TRUE(dlg.IsRotationStarted());
    EXPECT_EQ(dlg.GetLinks().pDoc, &doc);
    // These are positions in the store, counted from 0, while the heading shows the entry's own
    // number: position 0 is [Num:1].
    EXPECT_EQ(dlg.Rotation().Order(), (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Heading(), QStringLiteral("[Num:1] につけ  (1級文法)"));
    EXPECT_EQ(Example(), QStringLiteral("例文：につけ"));

    const int nDpiY = dlg.logicalDpiY();
    EXPECT_EQ(dlg.HeadingLabel()->font().family(), QStringLiteral("azuki_font"));
    // The size is in tenths of a point, and adding 360 before dividing by 720 rounds to the
    // nearest pixel. At 96 dpi, 140 gives (13440 + 360) / 720 = 19 and 200 gives 27.
    EXPECT_EQ(dlg.HeadingLabel()->font().pixelSize(), (nDpiY * 140 + 360) / 720);
    EXPECT_EQ(dlg.ExampleLabel()->font().family(), QStringLiteral("azuki_font"));
    EXPECT_EQ(dlg.ExampleLabel()->font().pixelSize(), (nDpiY * 200 + 360) / 720);

    // -1 (a row numbered 0) and positions outside the store leave the box.
    for (int nIndex : {-1, 7, 1000, -5}) {
        dlg.ShowGrammar(nIndex);
        EXPECT_EQ(Heading(), QStringLiteral("[Num:1] につけ  (1級文法)"));
    }
}

TEST_F(PanelTest, RotationFollowsTheOrderAndTheLevelChoice)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    QStringList shown;
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            dlg.OnTimer(IDT_PANEL_ROTATE);
            // Keeps only the part before the bracket, so "[Num:2] ものの  (2級文法)" is noted as
            // "[Num:2".
            shown << Heading().section(QLatin1Char(']'), 0, 0);
        }
    };
    // Filter 0: every entry once per cycle, from the place element 1 names.
    tick(6);
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("[Num:2 [Num:3 [Num:4 [Num:5 [Num:6 [Num:1"));

    // "Level 1": the list is refilled, the timer restarts and a level-1 entry
    // shows at once; the rotation goes on from its place.
    shown.clear();
    qobject_cast<QRadioButton*>(dlg.GetDlgItem(IDC_LEVEL1))->click();
    EXPECT_EQ(dlg.GetLevelFilter(), 1);
    // Entries 1, 3 and 6 have level 1, and entry 5 with level 3 makes the fourth row.
    EXPECT_EQ(pView->model()->rowCount(), 4); // level 3 stays listed
    EXPECT_TRUE(dlg.IsTimerRunning(IDT_PANEL_ROTATE));
    shown << Heading().section(QLatin1Char(']'), 0, 0);
    // The click itself has moved on from entry 1 to entry 3, so four ticks give 6, 1, 3 and 6.
    // Entry 5 is in the list but takes no part in the rotation.
    tick(4);
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("[Num:3 [Num:6 [Num:1 [Num:3 [Num:6"));

    // Unknown timer ids do nothing.
    dlg.OnTimer(999);
    EXPECT_EQ(shown.last(), Heading().section(QLatin1Char(']'), 0, 0));
    EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Level"), 99), 0) << "Level is not written";
}

TEST_F(PanelTest, ANewPeriodRestartsTheRotationShowsTheNextAndIsStored)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);

    dlg.PeriodEdit()->setText(QStringLiteral("45"));
    // setText alone does not apply the period here; the next event that passes the panel's watch
    // does, and it also moves the rotation on by one entry.
    Deliver(&dlg);
    EXPECT_EQ(dlg.Period(), 45);
    EXPECT_EQ(dlg.RotationIntervalMs(), 45000);
    EXPECT_EQ(Heading(), QStringLiteral("[Num:2] ものの  (2級文法)"));
    EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Timer"), 0), 45);

    // The arrows and the Up and Down keys step by one and stop at the ends.
    dlg.PeriodSpin()->UpButton()->click();
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("46"));
    EXPECT_EQ(dlg.RotationIntervalMs(), 46000);
    EXPECT_EQ(Heading(), QStringLiteral("[Num:3] わけだ  (1級文法)"));
    // Two presses from 46 give 44, and the setting follows.
    Key(dlg.PeriodEdit(), Qt::Key_Down);
    Key(dlg.PeriodEdit(), Qt::Key_Down);
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("44"));
    EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Timer"), 0), 44);
    // 179 is one step below the top, so the second and third presses have to leave the period at
    // 180. The loop from 11 checks the lower end in the same way.
    dlg.PeriodEdit()->setText(QStringLiteral("179"));
    for (int i = 0; i < 3; ++i)
        Key(dlg.PeriodEdit(), Qt::Key_Up);
    EXPECT_EQ(dlg.Period(), 180);
    dlg.PeriodEdit()->setText(QStringLiteral("11"));
    for (int i = 0; i < 3; ++i)
        dlg.PeriodSpin()->DownButton()->click();
    EXPECT_EQ(dlg.Period(), 10);
    EXPECT_EQ(dlg.RotationIntervalMs(), 10000);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(PanelTest, ARefusedPeriodIsReportedOnceAndNeverTaken)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    const QString heading = Heading();

    // While the user types in the field nothing is refused.
    dlg.PeriodEdit()->setFocus();
    dlg.PeriodEdit()->setText(QStringLiteral("4"));
    Deliver(dlg.PeriodEdit());
    Deliver(&dlg);
    EXPECT_TRUE(boxes.texts.isEmpty());

    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"4", "Enter an integer between 10 and 180."},
        {"abc", "Enter an integer."},
        {"", "Enter an integer."},
        {"181", "Enter an integer between 10 and 180."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.texts.clear();
        dlg.PeriodEdit()->setText(QString::fromUtf8(c.text));
        // Order matters: the text is set while the field still has the focus from the case before,
        // and only moving the focus away makes it due for checking.
        dlg.FindEdit()->setFocus(); // the user leaves the field
        // Five events follow the bad text, yet one message is expected. The refusal puts the focus
        // back in the period field, and there, as checked above, an unfinished value is not
        // refused.
        QWidget* const targets[] = {&dlg, dlg.FindEdit(), dlg.GetDlgItem(IDC_SEARCH),
                                    dlg.GetDlgItem(IDC_LEVEL2)};
        for (QWidget* pTarget : targets)
            Deliver(pTarget);
        Deliver(&dlg);
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(dlg.focusWidget(), dlg.PeriodEdit());
        // The whole text is selected, so the user's next key replaces it. For the empty case both
        // sides are empty.
        EXPECT_EQ(dlg.PeriodEdit()->selectedText(), dlg.PeriodEdit()->text());
        EXPECT_EQ(dlg.Period(), 30);
        EXPECT_EQ(dlg.RotationIntervalMs(), 30000);
        // The refused text reaches neither the running timer nor the settings, and the entry on
        // show does not change.
        EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Timer"), 0), 30);
        EXPECT_EQ(Heading(), heading);
    }
}

TEST_F(PanelTest, TheClickThatBringsUpARefusalPressesNothing)
{
    CMenuDlg& dlg = Open();
    dlg.PeriodEdit()->setText(QStringLiteral("abc"));
    auto* pSearch = Button(IDC_SEARCH);
    dlg.FindEdit()->setFocus();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, pSearch->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The watch sees the press before the button does. If it let the event through after the
    // refusal, the button would now be down and a release would start a search.
    QCoreApplication::sendEvent(pSearch, &press);
    EXPECT_FALSE(pSearch->isDown());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Enter an integer.")});
}

TEST_F(PanelTest, TheFindBoxTakesTextFromTheInputMethod)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    EXPECT_TRUE(dlg.FindEdit()->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent preedit(QStringLiteral("ばかり"), {});
    // Text still being composed is only a preview; it enters the field's text with the commit
    // string that follows.
    QCoreApplication::sendEvent(dlg.FindEdit(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ばかりに"));
    QCoreApplication::sendEvent(dlg.FindEdit(), &commit);
    EXPECT_EQ(dlg.FindEdit()->text(), QStringLiteral("ばかりに"));

    Key(dlg.FindEdit(), Qt::Key_Return);
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Without a filter the row equals the store position, so entry 4 is in row 3.
    EXPECT_EQ(pView->currentIndex().row(), 3);
    EXPECT_TRUE(Heading().startsWith(QStringLiteral("[Num:4] ばかりに")));
}

TEST_F(PanelTest, EnterSearchesAndEscapeDoesNothingOnAnyControl)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    for (int nId : {IDC_FIND, IDC_SEARCH, IDC_EXIT, IDC_GAME, IDC_GRAMMAR_BOX, IDC_TIMER, IDC_LEVEL1}) {
        SCOPED_TRACE(nId);
        boxes.texts.clear();
        QWidget* pControl = dlg.GetDlgItem(nId);
        Key(pControl, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(boxes.texts.isEmpty());

        // Both Enter keys are sent, the main one and the one on the number pad. The find box is
        // empty, so each search ends in the same message, which makes two for each control.
        Key(pControl, Qt::Key_Return);
        Key(pControl, Qt::Key_Enter);
        EXPECT_EQ(boxes.texts, QStringList(2, QStringLiteral("No have a your finding word")));
    }
    // The buttons' own actions did not run.
    EXPECT_TRUE(dlg.isVisible());
    // Enter on the Game, grammar box, Exit and Level 1 controls has to search instead of pressing
    // them, so their effects must be absent here.
    EXPECT_EQ(windows->Game(), nullptr);
    EXPECT_TRUE(dlg.IsGrammarBoxHidden());
    EXPECT_EQ(dlg.GetLevelFilter(), 0);
}

TEST_F(PanelTest, SearchFindsTheExactWordUnderTheLevelFilter)
{
    struct Case
    {
        int nFilter;
        const char* word;
        const char* message;
        // The row counts what the list shows, not the store. Under filter 2 it shows entries 2, 4
        // and 5, so entry 4 is in row 1 and not in row 3. -1 marks a case with no hit.
        int nRow;
        int nNum;
    };
    // The word has to match in full: a trailing space, a shorter beginning and an empty text all
    // fail. ものの is in the store as entry 2 with level 2 and as entry 6 with level 1. Filter 1
    // still refuses it, because the search stops at entry 2.
    const Case cases[] = {
        {0, "ものの", nullptr, 1, 2},
        {0, "ばかりに", nullptr, 3, 4},
        {2, "ばかりに", nullptr, 1, 4}, // its row among the rows the list shows
        {1, "とする", "You'r word is other level section!", -1, 0}, // listed, not in the pool
        {0, "とする", nullptr, 4, 5},
        {1, "ばかりに", "You'r word is other level section!", -1, 0},
        {1, "ものの", "You'r word is other level section!", -1, 0}, // only the first match counts
        {0, "ものの ", "No have a your finding word", -1, 0},
        {0, "もの", "No have a your finding word", -1, 0},
        {0, "", "No have a your finding word", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        SCOPED_TRACE(c.nFilter);
        // A hit shows the main window and changes the heading, so each case starts from a new
        // panel.
        CMenuDlg& dlg = Open();
        dlg.OnTimer(IDT_PANEL_START);
        if (c.nFilter == 1)
            dlg.OnBnClickedLevel1();
        if (c.nFilter == 2)
            dlg.OnBnClickedLevel2();
        // Taken after the level click, which can change the entry on show, so that a failed search
        // is compared with the right heading.
        const QString heading = Heading();
        dlg.FindEdit()->setText(QString::fromUtf8(c.word));
        dlg.OnBnClickedSearch();

        // The focus goes to the list after a miss as well as after a hit.
        EXPECT_EQ(frame->focusWidget(), pView);
        const QModelIndexList rows = pView->selectionModel()->selectedRows();
        if (c.message) {
            EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(rows.isEmpty());
            EXPECT_EQ(Heading(), heading);
            EXPECT_TRUE(dlg.IsGrammarBoxHidden());
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
            // Has to be an ASSERT, because rows.front() below must not be called on an empty list.
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.front().row(), c.nRow);
            EXPECT_EQ(pView->currentIndex().row(), c.nRow);
            EXPECT_TRUE(Heading().startsWith(QStringLiteral("[Num:%1]").arg(c.nNum)));
            // A hit while the grammar box is hidden shows it first.
            EXPECT_FALSE(dlg.IsGrammarBoxHidden());
            EXPECT_EQ(Shown(Button(IDC_GRAMMAR_BOX)), QStringLiteral("Hiding gammar box"));
            EXPECT_FALSE(frame->isMinimized());
        }
        boxes.texts.clear();
        delete m_pDlg;
        m_pDlg = nullptr;
    }
}

TEST_F(PanelTest, SearchInAStoreWithoutEntriesFindsNothing)
{
    // One record alone is taken as the trailer, so this store has no entries, just like the one
    // with no records at all.
    GrammarStore trailerOnly(1); // an empty file loads only the trailer record
    for (const GrammarStore& store : {GrammarStore{}, trailerOnly}) {
        doc.Store() = store;
        CMenuDlg& dlg = Open();
        dlg.OnBnClickedSearch(); // before the start-up tick too
        dlg.OnTimer(IDT_PANEL_START);
        dlg.OnBnClickedSearch();
        EXPECT_EQ(boxes.texts, QStringList(2, QStringLiteral("No have a your finding word")));
        EXPECT_TRUE(Heading().isEmpty());
        boxes.texts.clear();
        delete m_pDlg;
        m_pDlg = nullptr;
    }
}

TEST_F(PanelTest, GrammarBoxButtonCyclesItsCaptionAndTheMainWindow)
{
    Open();
    QPushButton* pButton = Button(IDC_GRAMMAR_BOX);
    EXPECT_EQ(Shown(pButton), QStringLiteral("Showing grammar box"));
    struct Step
    {
        const char* caption;
        bool bVisible;
    };
    // The caption tells what the next click will do, so it says "Hiding" while the window is
    // visible.
    const Step steps[] = {
        {"Hiding gammar box", true},
        {"Showing gammar box", false},
        {"Hiding gammar box", true},
    };
    for (const Step& s : steps) {
        pButton->click();
        EXPECT_EQ(Shown(pButton), QString::fromUtf8(s.caption));
        EXPECT_EQ(frame->isVisible(), s.bVisible);
        // The window was minimised when the panel opened, so the first click has to restore it and
        // not just show it.
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_EQ(frame->focusWidget(), pView);
    }
}

TEST_F(PanelTest, CloseBoxHidesAndTheRotationGoesOn)
{
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    // Closing must only hide the panel, not delete it: its timer runs on and dlg is used again
    // below.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.IsTimerRunning(IDT_PANEL_ROTATE));
    dlg.OnTimer(IDT_PANEL_ROTATE);
    EXPECT_TRUE(Heading().startsWith(QStringLiteral("[Num:2]")));
}

TEST_F(PanelTest, ExitHidesThePanelAndEndsTheProgramWithZero)
{
    CMenuDlg& dlg = Open();
    QList<int> codes;
    // Stands in for ending the application, so the test can go on after Exit. The lambda refers to
    // the local list, so it must not be called after this test has returned.
    dlg.SetQuitForTests([&](int nCode) { codes << nCode; });
    Button(IDC_EXIT)->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(codes, QList<int>{0});

    // A refused period keeps the panel on screen; the program ends all the same.
    dlg.show();
    dlg.PeriodEdit()->setText(QStringLiteral("x"));
    dlg.OnBnClickedExit();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(codes, (QList<int>{0, 0}));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Enter an integer.")});
}

TEST_F(PanelTest, SimpleGameOpensOneGameWindow)
{
    Open();
    Button(IDC_GAME)->click();
    CGameDlg* pGame = windows->Game();
    ASSERT_NE(pGame, nullptr);
    EXPECT_TRUE(pGame->isVisible());
    // Hidden, the window still exists, so the second click has to show the same one again and not
    // make another.
    pGame->hide();
    Button(IDC_GAME)->click();
    EXPECT_EQ(windows->Game(), pGame);
    EXPECT_TRUE(pGame->isVisible());
}

TEST_F(PanelTest, APeriodStoredByOneRunIsUsedByTheNext)
{
    {
        // The block stands for the first run. Its panel is deleted at the end, so the 45 seen
        // below can only come from the settings.
        CMenuDlg& dlg = Open();
        dlg.PeriodEdit()->setText(QStringLiteral("45"));
        Deliver(&dlg);
        delete m_pDlg;
        m_pDlg = nullptr;
    }
    CMenuDlg& dlg = Open();
    EXPECT_EQ(dlg.PeriodEdit()->text(), QStringLiteral("45"));
    EXPECT_EQ(dlg.RotationIntervalMs(), 45000);
}

TEST_F(PanelTest, SmallAndShrinkingStoresNeverShowOutsideTheStore)
{
    // One entry: shown at start-up, the rotation stays idle.
    doc.Store() = GrammarStore{Entry(1, u"につけ", 2)};
    // The record is doubled so that the copy serves as the trailer. With just one record the store
    // would count as empty.
    doc.Store().push_back(doc.Store().back());
    CMenuDlg& dlg = Open();
    dlg.OnTimer(IDT_PANEL_START);
    const QString one = Heading();
    EXPECT_EQ(one, QStringLiteral("[Num:1] につけ  (2級文法)"));
    dlg.OnTimer(IDT_PANEL_ROTATE);
    // The only entry has level 2, so the Level 1 choice leaves nothing to rotate, and the heading
    // must stay as it is.
    dlg.OnBnClickedLevel1();
    dlg.OnTimer(IDT_PANEL_ROTATE);
    EXPECT_EQ(Heading(), one);

    // No entry at all after a reload: nothing new is shown.
    doc.Store().clear();
    // Takes the filter back to both levels, which the rest of the test relies on: entries of
    // either level may then be shown.
    dlg.OnBnClickedLevelBoth();
    dlg.OnTimer(IDT_PANEL_ROTATE);
    EXPECT_EQ(Heading(), one);

    // A larger store, then a smaller one: every step shows an entry it holds.
    doc.Store() = FixtureStore();
    // Moves the rotation on in the store of six, so that its place and order may point past the
    // end of the two-entry store that follows.
    for (int i = 0; i < 3; ++i)
        dlg.OnTimer(IDT_PANEL_ROTATE);
    doc.Store() = GrammarStore{Entry(1, u"わけだ", 1), Entry(2, u"ものの", 2)};
    doc.Store().push_back(doc.Store().back());
    for (int i = 0; i < 4; ++i) {
        dlg.OnTimer(IDT_PANEL_ROTATE);
        // Either entry is accepted, because the point is only that the heading names one that the
        // smaller store holds, not which of them comes first.
        EXPECT_TRUE(Heading() == QStringLiteral("[Num:1] わけだ  (1級文法)")
                    || Heading() == QStringLiteral("[Num:2] ものの  (2級文法)"))
            << Heading().toStdString();
    }
}

} // namespace
