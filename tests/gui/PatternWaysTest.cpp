#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "panel/CMenuDlg.h"
#include "pattern/CPatternDlg.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window, the list and the wiring over three entries, with the card
// files of the pattern window in a folder of the test's.
class PatternWaysTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        doc.Store() = {{1, u"や否や", u"ベルが鳴るや否や飛び出した。", 1, 0},
                       {2, u"が早いか", u"言うが早いか走り出した。", 1, 2},
                       {3, u"なり", u"見るなり泣き出した。", 1, 0}};
        doc.Store().push_back(doc.Store().back());
        const auto write = [this](const char* name, const char* text) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
            return std::filesystem::path(file.fileName().toStdString());
        };
        doc.SetCardFiles(
            {{write("sentences.tsv",
                    "が早いか\t聞くが早いか飛んできた。\tHe came flying the moment he heard.\n")},
             {write("readings.tsv", "が早いか\t早い=はや\t走り出=はしりだ\n")},
             {write("neighbours.tsv", "")}});
        doc.SetGrammarFile(dir.filePath(QStringLiteral("JLPTGrammar.dat")));
        Wire();
        windows->OnShowMenu();
        view->FillGrammarList();
    }
    QString Shown() const
    {
        return windows->Pattern() && windows->Pattern()->isVisible()
            ? QString::fromStdU16String(windows->Pattern()->Card().strWord)
            : QString();
    }
};

// Enter on a row, a click on the panel's example and Study > Pattern Window
// each open the window of their entry; the next one asked for takes its place.
TEST_F(PatternWaysTest, TheListThePanelAndTheMenuOpenTheirPattern)
{
    EXPECT_EQ(windows->Pattern(), nullptr); // nothing made before it is asked for
    ASSERT_TRUE(view->SelectEntry(1));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Shown(), QStringLiteral("が早いか"));
    ASSERT_EQ(windows->Pattern()->Card().vecExamples.size(), 2u);
    EXPECT_EQ(windows->Pattern()->Card().vecWordReadings.size(), 1u);

    windows->Panel()->ShowGrammar(2);
    QTest::mouseClick(windows->Panel()->ExampleLabel(), Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringLiteral("なり"));

    windows->Panel()->ShowGrammar(0);
    frame.Action(CMainFrame::ID_STUDY_PATTERN)->trigger();
    EXPECT_EQ(Shown(), QStringLiteral("や否や"));
}

// The window shows the learner's answers to the pattern from the review log:
// how many, how many right, and its memory now.
TEST_F(PatternWaysTest, TheWindowShowsTheAnswersFromTheLog)
{
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    const auto utc = [](int nDaysAgo) {
        return QDateTime::currentDateTimeUtc()
            .addDays(-nDaysAgo)
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
            .toLatin1();
    };
    log.write("time\tword\tgrade\tms\n" + utc(9) + "\tや否や\t3\t\n" + utc(6) + "\tや否や\t1\t\n" + utc(2)
              + "\tや否や\t3\t\n");
    log.close();
    windows->OnPatternWindow(0);
    ASSERT_NE(windows->Pattern(), nullptr);
    const std::optional<PatternFigures>& figures = windows->Pattern()->Card().figures;
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->nAnswers, 3);
    EXPECT_EQ(figures->nRight, 2);
    EXPECT_EQ(figures->nMisses, 1);
    EXPECT_FALSE(figures->strDue.empty());
    ASSERT_TRUE(figures->dRecall);
    EXPECT_GT(*figures->dRecall, 0.0);
    EXPECT_LT(*figures->dRecall, 1.0);
    // A pattern never answered has no figures.
    windows->OnPatternWindow(2);
    EXPECT_FALSE(windows->Pattern()->Card().figures);
}

// The example's tool tips, in the list and in the panel, read its hard words
// as "word（reading）" above the translation.
TEST_F(PatternWaysTest, ExampleToolTipsGiveTheReadings)
{
    doc.SetTranslations([] {
        Translations translations;
        translations.Set(u"が早いか", u"言うが早いか走り出した。", u"No sooner said than he ran.");
        return translations;
    }());
    ASSERT_TRUE(view->SelectEntry(1));
    const QString tip =
        view->model()->data(view->model()->index(1, CGrammarListModel::kExample), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("言うが早いか走り出（はしりだ）した。"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("No sooner said"))) << tip.toStdString();

    windows->Panel()->ShowGrammar(1);
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    QCoreApplication::sendEvent(windows->Panel()->ExampleLabel(), &event);
    EXPECT_TRUE(windows->Panel()->ExampleLabel()->toolTip().contains(QStringLiteral("走り出（はしりだ）")))
        << windows->Panel()->ExampleLabel()->toolTip().toStdString();
}

} // namespace
