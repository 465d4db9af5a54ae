/*
 * Drives the settings window, the panel and the help pages through real widgets and key events.
 * The fixture swaps in a recorder for message boxes and resets four settings around each of its
 * tests, so a refusal becomes text to compare. The window stores an entry such as Retention
 * itself, while Timer only leaves it as the PeriodChosen signal, which is stored once WindowWiring
 * has joined window and panel. The help test needs no fixture: it checks the pages against each
 * other and against the main window's actions.
 */
#include "RecordingBoxes.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "help/CHelpDlg.h"
#include "panel/CMenuDlg.h"
#include "settings/CSettingsDlg.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The settings window alone, with the settings put back as they were.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageBoxes(&boxes);
        for (const IntSetting* pSetting : kSettings)
            Settings::Write(*pSetting, pSetting->nDefault);
    }
    void TearDown() override
    {
        // What stays stored afterwards is the defaults, whatever was there before SetUp.
        for (const IntSetting* pSetting : kSettings)
            Settings::Write(*pSetting, pSetting->nDefault);
        // The recorder is a member and dies with the fixture, so the global pointer must let go of
        // it first.
        SetMessageBoxes(nullptr);
    }

    // Types into a field and leaves it with Enter, as the learner does.
    static void Enter(QLineEdit* pEdit, const QString& strText)
    {
        pEdit->setFocus();
        // Typed keys are inserted into the text already there: without this, 97 typed after 85
        // would not read as 97.
        pEdit->clear();
        QTest::keyClicks(pEdit, strText);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }

    // A setting that a test of this fixture changes belongs in this list, or its value leaks into
    // later tests.
    static constexpr const IntSetting* kSettings[] = {&Settings::kRetention, &Settings::kNewPerDay,
                                                      &Settings::kDayStart, &Settings::kTimer};
    RecordingBoxes boxes;
};

TEST_F(PreferencesTest, EachFieldReadsAndRefusesAsThePeriodFieldDoes)
{
    CSettingsDlg dlg;
    dlg.show();
    QSignalSpy periods(&dlg, &CSettingsDlg::PeriodChosen);
    struct Case
    {
        const char* entry;
        const char* typed;
        const char* refusal; // null when the value is taken
        int nStored; // the setting after the field is left
    };
    // The rows share one window and one store, so their order matters: 69 is refused and leaves
    // the 97 of the row before it. The spaces around 97 are accepted, and "9O" ends in a letter,
    // not a zero.
    const Case cases[] = {
        {"Retention", "85", nullptr, 85},
        {"Retention", " 97 ", nullptr, 97},
        {"Retention", "69", "Enter an integer between 70 and 97.", 97},
        {"Retention", "9O", "Enter an integer.", 97},
        {"NewPerDay", "0", nullptr, 0},
        {"NewPerDay", "101", "Enter an integer between 0 and 100.", 0},
        {"DayStart", "0", nullptr, 0},
        {"DayStart", "24", "Enter an integer between 0 and 23.", 0},
        {"Timer", "181", "Enter an integer between 10 and 180.", Settings::kTimer.nDefault},
        {"Timer", "", "Enter an integer.", Settings::kTimer.nDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " <- " + c.typed);
        boxes.texts.clear();
        QLineEdit* pEdit = dlg.FieldForTests(c.entry);
        ASSERT_NE(pEdit, nullptr);
        Enter(pEdit, QString::fromUtf8(c.typed));
        // Comparing the whole list demands exactly one box for a refusal and none for a value
        // taken.
        EXPECT_EQ(boxes.texts, c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        // Comparing with std::string compares the characters, not the pointers. A name not listed
        // here falls through to Timer, so a row for a new field needs its own branch.
        const IntSetting& setting = c.entry == std::string("Retention") ? Settings::kRetention
            : c.entry == std::string("NewPerDay")                       ? Settings::kNewPerDay
            : c.entry == std::string("DayStart")                        ? Settings::kDayStart
                                                                        : Settings::kTimer;
        EXPECT_EQ(Settings::Get(setting), c.nStored);
        if (c.refusal) {
            // A refused entry keeps the focus, ready to be corrected.
            EXPECT_EQ(dlg.focusWidget(), pEdit);
        }
    }
    // The window never writes the period itself: it hands it to the panel.
    Enter(dlg.FieldForTests("Timer"), QStringLiteral("45"));
    // The spy has listened since before the first row, so a count of one also shows that the
    // refused Timer entries, 181 and the empty one, sent nothing.
    ASSERT_EQ(periods.count(), 1);
    EXPECT_EQ(periods.at(0).at(0).toInt(), 45);
    EXPECT_EQ(Settings::Get(Settings::kTimer), Settings::kTimer.nDefault);
}

TEST_F(PreferencesTest, RestoreDefaultsWritesEveryDefault)
{
    Settings::Write(Settings::kRetention, 80);
    Settings::Write(Settings::kNewPerDay, 3);
    CSettingsDlg dlg;
    // The period is handed in, while Retention comes from the store: the field shows the 80
    // written above, and Timer shows 60 although the store holds its default.
    dlg.Refill(60);
    EXPECT_EQ(dlg.FieldForTests("Retention")->text(), QStringLiteral("80"));
    EXPECT_EQ(dlg.FieldForTests("Timer")->text(), QStringLiteral("60"));
    QSignalSpy periods(&dlg, &CSettingsDlg::PeriodChosen);
    dlg.RestoreDefaultsButton()->click();
    // The literals 90 and 10 pin the defaults themselves, so a changed default has to be changed
    // here too.
    EXPECT_EQ(Settings::Get(Settings::kRetention), 90);
    EXPECT_EQ(Settings::Get(Settings::kNewPerDay), 10);
    ASSERT_EQ(periods.count(), 1);
    EXPECT_EQ(periods.at(0).at(0).toInt(), Settings::kTimer.nDefault);
    EXPECT_EQ(dlg.FieldForTests("NewPerDay")->text(), QStringLiteral("10"));
}

// From the menu: the period chosen in the settings window goes into the
// panel's own field, which takes it as a typed one and writes "Timer".
TEST_F(PreferencesTest, APeriodChosenThereIsThePanelsPeriod)
{
    // Declaration order sets the lifetimes: windows goes first, then the frame with the view it
    // owns, then the document they use, and the folder last.
    QTemporaryDir dir;
    CZettelkramDoc doc;
    doc.SetGrammarFile(dir.filePath(QStringLiteral("JLPTGrammar.dat")));
    CMainFrame frame;
    auto* view = new CZettelkramView(&doc, &frame);
    frame.setCentralWidget(view);
    WindowWiring windows(doc, *view);
    windows.OnShowMenu();
    // The trigger has to return with the window still open, so a window that ran its own blocking
    // loop would hang the test here.
    frame.Action(CMainFrame::ID_EDIT_PREFERENCES)->trigger();
    ASSERT_NE(windows.Preferences(), nullptr);
    EXPECT_TRUE(windows.Preferences()->isVisible());
    Enter(windows.Preferences()->FieldForTests("Timer"), QStringLiteral("75"));
    EXPECT_EQ(windows.Panel()->Period(), 75);
    EXPECT_EQ(windows.Panel()->PeriodEdit()->text(), QStringLiteral("75"));
    EXPECT_EQ(Settings::Get(Settings::kTimer), 75);
}

// Every page of the help is there, every link leads to a page that is, and
// every key of the main window's commands is listed among the shortcuts.
TEST(HelpTest, PagesArePresentLinkedAndListEveryKey)
{
    CHelpDlg help;
    // Serves both as the pages to open and as the only link targets allowed. The match is exact,
    // so a link such as "keys.html#top" would fail, and a new page must be added here.
    const QStringList pages{"index.html",    "windows.html", "game.html", "review.html",
                            "settings.html", "files.html",   "keys.html"};
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        QFile file(QStringLiteral(":/help/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>")));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(pages.contains(target)) << target.toStdString();
        }
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(html.contains(QStringLiteral("href=\"index.html\"")));
        }
    }

    QFile keys(QStringLiteral(":/help/keys.html"));
    ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(keys.readAll());
    CMainFrame frame;
    for (QAction* pAction : frame.findChildren<QAction*>()) {
        // Separators and other actions without text are passed over, as are commands disabled in a
        // frame that has no view.
        if (!pAction->isEnabled() || pAction->text().isEmpty())
            continue;
        for (const QKeySequence& key : pAction->shortcuts()) {
            // Portable text spells a key the same way on every platform, so it can be compared
            // with the fixed wording of the page.
            QString text = key.toString(QKeySequence::PortableText);
            // The page writes this key as a word: "Ctrl+," is looked up as "Ctrl+comma".
            text.replace(QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+comma"));
            EXPECT_TRUE(html.contains(text)) << text.toStdString() << " of " << pAction->text().toStdString();
        }
    }

    help.ShowPage(QStringLiteral("keys.html"));
    EXPECT_EQ(help.Browser()->documentTitle(), QStringLiteral("Keyboard shortcuts"));
    // A widget has the keyboard focus only in an active window, so the focus is demanded only if
    // the desktop activated this one.
    EXPECT_TRUE(help.Browser()->hasFocus() || !help.isActiveWindow());
}

} // namespace
