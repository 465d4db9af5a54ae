/*
 * Checks that a level can be chosen by Alt letter, by menu and by button with the same result, and
 * that controls, pictures and message boxes have names for a screen reader. The fixture wires
 * document, view, main window and panel over a small store and compares snapshots of filter, row
 * count and checked button. The level setting outlasts a test, so it is reset at both ends. The
 * last test opens real modal boxes, which a timer reads and closes.
 */
#include "WiredWindows.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "panel/CMenuDlg.h"
#include "panel/CUpDownCtrl.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"
#include "ui/MessageBoxes.h"
#include "view/CZettelkramView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

// A learner with only a keyboard sets the level by the panel's Alt letters or
// the Study menu, and a screen reader names every control.
namespace {

const QString kSection = QString::fromLatin1(Settings::kSection);

// Levels 1, 2, 1, 2, 1 and the trailer record.
GrammarStore Store()
{
    GrammarStore store;
    for (int n = 0; n < 5; ++n) {
        // Gives 語a to 語e, all different. n % 2 + 1 alternates the levels, three entries of level 1
        // and two of level 2, so a wrong filter shows in the row count.
        const std::u16string word = u"語" + std::u16string(1, static_cast<char16_t>(u'a' + n));
        store.push_back({n + 1, word, u"例文" + word, n % 2 + 1, 0});
    }
    store.push_back(store.back());
    return store;
}

class KeyboardTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        // Written before the windows are wired, so a level left by another test doesn't reach
        // them; 0 starts with both levels chosen. The store is filled before the list is, or there
        // would be no rows to filter.
        Settings::WriteInt(kSection, QStringLiteral("Level"), 0);
        doc.Store() = Store();
        Wire();
        windows->OnShowMenu();
        panel = windows->Panel();
        view->FillGrammarList();
    }
    void TearDown() override
    {
        // The windows go first, so the reset has the last word over anything they might save while
        // closing.
        windows.reset();
        Settings::WriteInt(kSection, QStringLiteral("Level"), 0);
    }
    // Gives null if the control with this number isn't a radio button.
    QRadioButton* Radio(int nId) const { return qobject_cast<QRadioButton*>(panel->GetDlgItem(nId)); }
    // What a level choice leads to: the filter, the rows listed, the
    // rotation's period restarted.
    struct Outcome
    {
        LevelFilter nFilter;
        int nRows;
        bool bChecked1, bChecked2, bCheckedBoth;
        // Compares all five members, so one check covers the filter, the rows and the three
        // buttons.
        bool operator==(const Outcome&) const = default;
    };
    Outcome Now() const
    {
        return {doc.GetLevelFilter(), view->model()->rowCount(), panel->IsDlgButtonChecked(IDC_LEVEL1),
                panel->IsDlgButtonChecked(IDC_LEVEL2), panel->IsDlgButtonChecked(IDC_LEVEL_BOTH)};
    }

    CMenuDlg* panel = nullptr;
};

TEST_F(KeyboardTest, ThePanelsButtonsHaveDistinctAltLettersAndTheLevelsCheckByThem)
{
    QSet<QKeySequence> letters;
    for (const QAbstractButton* pButton : panel->findChildren<QAbstractButton*>()) {
        if (pButton->text().isEmpty())
            continue; // the timer's arrows
        // Empty when the text has no letter marked with &, which the next check catches.
        const QKeySequence letter = QKeySequence::mnemonic(pButton->text());
        SCOPED_TRACE(pButton->text().toStdString());
        EXPECT_FALSE(letter.isEmpty());
        EXPECT_FALSE(letters.contains(letter));
        letters.insert(letter);
    }
    EXPECT_EQ(letters.size(), 8);

    // Alt letters work in the active window, so the panel has to be that first.
    QApplication::setActiveWindow(panel);
    // Starting from both levels, each key picks one that isn't chosen yet, so no case passes just
    // because nothing changed.
    const std::pair<int, int> cases[] = {
        {Qt::Key_2, IDC_LEVEL2}, {Qt::Key_1, IDC_LEVEL1}, {Qt::Key_L, IDC_LEVEL_BOTH}};
    for (const auto& [nKey, nId] : cases) {
        SCOPED_TRACE(nId);
        QTest::keyClick(panel, static_cast<Qt::Key>(nKey), Qt::AltModifier);
        // The button is pressed for a moment, then clicked.
        for (int i = 0; i < 40 && !panel->IsDlgButtonChecked(nId); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(panel->IsDlgButtonChecked(nId));
        EXPECT_EQ(doc.GetLevelFilter(), panel->GetLevelFilter());
        // The menu commands are numbered in the same order as the buttons, so the distance from
        // the first button also finds the command.
        EXPECT_TRUE(frame.Action(CMainFrame::ID_STUDY_LEVEL1 + (nId - IDC_LEVEL1))->isChecked());
    }
}

TEST_F(KeyboardTest, TheStudyMenusLevelItemsClickThePanelsButtons)
{
    QMenu* pStudy = frame.Menu(4);
    QStringList items;
    for (QAction* pAction : pStudy->actions()) {
        if (pAction->isCheckable())
            items << pAction->text();
    }
    EXPECT_EQ(items, (QStringList{"Level &1", "Level &2", "&Level 1+2"}));
    EXPECT_TRUE(frame.Action(CMainFrame::ID_STUDY_LEVEL_BOTH)->isChecked());

    // Each item leads where a click on its button leads, from the same start.
    for (int nId : {IDC_LEVEL2, IDC_LEVEL1, IDC_LEVEL_BOTH}) {
        SCOPED_TRACE(nId);
        const int nCommand = CMainFrame::ID_STUDY_LEVEL1 + (nId - IDC_LEVEL1);
        // The button's effect is recorded, the old level is put back and confirmed, and then the
        // menu item runs from that same start. The item's level stays for the next round: both
        // leads to 2, 2 to 1, and 1 back to both.
        const Outcome before = Now();
        Radio(nId)->click();
        const Outcome clicked = Now();
        Radio(before.bChecked1 ? IDC_LEVEL1 : before.bChecked2 ? IDC_LEVEL2 : IDC_LEVEL_BOTH)->click();
        ASSERT_EQ(Now(), before);
        frame.Action(nCommand)->trigger();
        EXPECT_EQ(Now(), clicked);
        EXPECT_TRUE(frame.Action(nCommand)->isChecked());
        // The period is in seconds and the timer in milliseconds, hence the factor of 1000.
        EXPECT_EQ(panel->RotationIntervalMs(), panel->Period() * 1000);
        EXPECT_TRUE(panel->IsTimerRunning(IDT_PANEL_ROTATE));
    }
    EXPECT_NE(Now().nRows, 0);

    // A click on a button moves the menu's check along.
    Radio(IDC_LEVEL2)->click();
    EXPECT_TRUE(frame.Action(CMainFrame::ID_STUDY_LEVEL2)->isChecked());
    EXPECT_FALSE(frame.Action(CMainFrame::ID_STUDY_LEVEL_BOTH)->isChecked());
}

TEST_F(KeyboardTest, EveryControlIsNamedForScreenReaders)
{
    CUpDownCtrl* pSpin = panel->PeriodSpin();
    // The arrows need names of their own: they have no text that a screen reader could fall back
    // on.
    const std::pair<QWidget*, const char*> named[] = {
        {panel->FindEdit(), "Find"},
        {panel->PeriodEdit(), "Timer (s)"},
        {pSpin, "Timer (s) arrows"},
        {pSpin->UpButton(), "Timer (s) up"},
        {pSpin->DownButton(), "Timer (s) down"},
        {view, "Grammar list"},
    };
    for (const auto& [pWidget, name] : named)
        EXPECT_EQ(pWidget->accessibleName(), QString::fromUtf8(name));

    CAboutDlg about;
    for (const char* picture : {"Icon", "Colour", "Mono"}) {
        const QLabel* pLabel = about.findChild<QLabel*>(QString::fromLatin1(picture));
        ASSERT_NE(pLabel, nullptr) << picture;
        EXPECT_FALSE(pLabel->accessibleName().isEmpty()) << picture;
    }
}

// The real boxes: their pictures are named, and the "Corrent grammar" box,
// which has none, holds no empty label.
TEST(MessageBoxNamesTest, IconsAreNamedAndABoxWithoutOneHasNoEmptyLabel)
{
    // Takes away any replacement, so the calls below open real boxes.
    SetMessageBoxes(nullptr);
    struct Seen
    {
        QString strIconName;
        // -1 stands for "not counted yet", so a box that was skipped can't pass for one with no
        // empty labels.
        int nEmptyLabels = -1;
    };
    std::vector<Seen> seen;
    // The timer may fire again while a box it has handled is still closing, and this keeps it from
    // being recorded twice. A QPointer turns null when its box is deleted, so a later box at the
    // same address is still taken as new.
    QPointer<QMessageBox> pLast;
    QTimer timer;
    // Each box call below blocks in its own event loop, so it has to be watched from a timer
    // started beforehand.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || pBox == pLast)
            return;
        pLast = pBox;
        Seen s;
        // Qt gives the icon's label this object name. A box without an icon has no such label, and
        // the name stays empty.
        if (const auto* pIcon = pBox->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            s.strIconName = pIcon->accessibleName();
        s.nEmptyLabels = 0;
        // A label counts as empty when it has neither text nor picture, so the icon's label isn't
        // counted.
        for (const QLabel* pLabel : pBox->findChildren<QLabel*>())
            s.nEmptyLabels += pLabel->text().isEmpty() && pLabel->pixmap().isNull();
        seen.push_back(s);
        // Closes the box and lets the blocked call return; without it the test would hang.
        pBox->buttons().first()->click();
    });
    timer.start(5);
    MessageBoxes().AppMessage(nullptr, QStringLiteral("text"));
    MessageBoxes().AskYesNo(nullptr, QStringLiteral("text"), QStringLiteral("Level select"));
    MessageBoxes().Message(nullptr, QStringLiteral("text"), QStringLiteral("Corrent grammar"));
    // Exactly one record for each box, in the order of the calls, which the indexes below rely on.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].strIconName, QStringLiteral("Warning"));
    EXPECT_EQ(seen[1].strIconName, QStringLiteral("Question"));
    EXPECT_EQ(seen[2].strIconName, QString()) << "no icon label at all";
    for (const Seen& s : seen)
        EXPECT_EQ(s.nEmptyLabels, 0);
}

} // namespace
