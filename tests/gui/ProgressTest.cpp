#include "RecordingBoxes.h"
#include "progress/CProgressChart.h"
#include "progress/CProgressDlg.h"
#include "review/ReviewLog.h"
#include "review/UtcTime.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "document/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono;
using Kind = CProgressChart::Kind;

// Monday 15 July in every time zone from 10 hours west of UTC to 13 east,
// far from any change of summer time and from local midnight, so that
// answers whole days back fall on those local days.
const sys_seconds kNow = ParseUtcTime("2024-07-15T10:30:00Z").value();

GrammarRecord Entry(int nNum, std::u16string word, int nLevel, int nMisses)
{
    return GrammarRecord{nNum, word, u"例文：" + word, nLevel, nMisses};
}

// Three patterns: につけ (level 1, missed 5 times), ものの (level 2, twice)
// and わけだ (level 1, never answered).
GrammarStore FixtureStore()
{
    GrammarStore store{Entry(1, u"につけ", 1, 5), Entry(2, u"ものの", 2, 2), Entry(3, u"わけだ", 1, 0)};
    // The store ends with its last entry twice, so three patterns make four records. The repeat is
    // no pattern of its own: the charts count わけだ once, as "Level 1: 1 new".
    store.push_back(store.back());
    return store;
}

// The window over a grammar file in a folder of its own, whose review log
// holds `answers` (UTF-8 word, grade, whole days before now).
class ProgressTest : public ::testing::Test
{
protected:
    // One line of the log to be. In these tests grade 3 counts as right and grade 1 as wrong. The
    // word is a narrow string because its UTF-8 bytes go into the file as they are.
    struct Answer
    {
        const char* word;
        int nGrade;
        int nDaysBack;
    };

    void SetUp() override
    {
        SetMessageBoxes(&boxes);
        doc.Store() = FixtureStore();
        doc.SetGrammarFile(folder.filePath(QStringLiteral("JLPTGrammar.dat")));
    }

    void TearDown() override
    {
        // The window goes first, since its size outlives it in the settings. Removing the entry
        // afterwards keeps a size set in one test from reaching the next.
        pDlg.reset();
        SetMessageBoxes(nullptr);
        Settings::Remove(QString::fromLatin1(Settings::kProgressGeometry.pszSection),
                         QString::fromLatin1(Settings::kProgressGeometry.pszEntry));
    }

    void WriteLog(const std::vector<Answer>& answers)
    {
        std::string log(kReviewLogHeader);
        log += "\n";
        // Runs on over the whole list, so that no two answers share a time. In the sample log the
        // first answer gets 2024-07-13T10:29:59Z and the third, given today, 2024-07-15T10:29:57Z.
        int nSecond = 0;
        for (const Answer& a : answers)
            log += FormatUtcTime(kNow - days(a.nDaysBack) - seconds(++nSecond)) + "\t" + a.word + "\t"
                + std::to_string(a.nGrade) + "\t2000\n";
        QFile file(doc.Study().LogFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(log.data(), static_cast<qint64>(log.size()));
        // Closed before the study data is told to forget, so that the buffered text is in the file
        // by the time it is read again.
        file.close();
        doc.Study().Forget();
    }

    // Today: につけ right three times and wrong once; two days ago ものの right
    // twice; both first answered 100 days ago, ものの wrong then. Each one's
    // first answer of its day since is a review, and right.
    void WriteSampleLog()
    {
        WriteLog({{"ものの", 3, 2},
                  {"ものの", 3, 2},
                  {"につけ", 3, 0},
                  {"につけ", 1, 0},
                  {"につけ", 3, 0},
                  {"につけ", 3, 0},
                  {"ものの", 1, 100},
                  {"につけ", 3, 100}});
    }

    CProgressDlg& Open()
    {
        pDlg = std::make_unique<CProgressDlg>(CProgressDlg::Links{&doc, [] { return kNow; }});
        pDlg->show();
        QCoreApplication::processEvents();
        return *pDlg;
    }

    QString Description(Kind kind) const { return pDlg->Chart(kind)->accessibleDescription(); }

    // Whether any pixel of the chart's image within `area` (widget
    // coordinates) has the colour.
    static bool HasColour(const QImage& image, const QRectF& area, const QColor& colour)
    {
        const qreal dpr = image.devicePixelRatio();
        const QRect pixels =
            QRectF(area.topLeft() * dpr, area.bottomRight() * dpr).toAlignedRect() & image.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (image.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
            }
        }
        return false;
    }

    QImage Grab(Kind kind) const { return pDlg->Chart(kind)->grab().toImage(); }

    QTemporaryDir folder;
    RecordingBoxes boxes;
    CZettelkramDoc doc;
    // Declared last and so destroyed first: the window holds a pointer to doc and functions that
    // read this fixture.
    std::unique_ptr<CProgressDlg> pDlg;
};

TEST_F(ProgressTest, ChartsDescribeTheirFiguresAndFollowTheSpanAndTheLevelFilter)
{
    WriteSampleLog();
    CProgressDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Progress"));
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.Chart(Kind::AnswersPerDay)->accessibleName(), QStringLiteral("Answers per day"));
    EXPECT_EQ(Description(Kind::AnswersPerDay), QStringLiteral("Last 30 days: 6 answers, 83% right."));
    EXPECT_EQ(
        Description(Kind::Kept),
        QStringLiteral("Kept: 100% of 2 reviews over the last 4 weeks, target 90%. Kept counts the first "
                       "answer of a day to a pattern last answered on an earlier day."));
    EXPECT_TRUE(
        Description(Kind::DueAhead).startsWith(QStringLiteral("Due in the next 30 days: 2 reviews, ")))
        << Description(Kind::DueAhead).toStdString();
    EXPECT_EQ(Description(Kind::PatternsByState),
              QStringLiteral("Level 1: 1 new, 1 young, 0 mature. Level 2: 0 new, 1 young, 0 mature."));

    dlg.SetSpanDays(90);
    EXPECT_EQ(Description(Kind::AnswersPerDay), QStringLiteral("Last 90 days: 6 answers, 83% right."));
    EXPECT_TRUE(
        Description(Kind::Kept).startsWith(QStringLiteral("Kept: 100% of 2 reviews over the last 12 weeks")));

    doc.SetLevelFilter(kLevelTwo, kLevelTwo);
    dlg.Refresh();
    EXPECT_EQ(Description(Kind::AnswersPerDay), QStringLiteral("Last 90 days: 2 answers, 100% right."));
    EXPECT_EQ(Description(Kind::PatternsByState), QStringLiteral("Level 2: 0 new, 1 young, 0 mature."));
    ASSERT_EQ(dlg.MissedList()->rowCount(), 1);
    EXPECT_EQ(dlg.MissedList()->item(0, 0)->text(), QStringLiteral("ものの"));
}

TEST_F(ProgressTest, CopyFiguresPutsEveryChartsTableOnTheClipboard)
{
    WriteSampleLog();
    CProgressDlg& dlg = Open();
    QApplication::clipboard()->clear();
    auto* pCopy = dlg.findChild<QPushButton*>();
    for (QPushButton* pButton : dlg.findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("&Copy figures"))
            pCopy = pButton;
    }
    ASSERT_EQ(pCopy->text(), QStringLiteral("&Copy figures"));
    QTest::mouseClick(pCopy, Qt::LeftButton);
    const QString tsv = QApplication::clipboard()->text();
    EXPECT_EQ(tsv, dlg.FiguresTsv());
    const QStringList lines = tsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("chart\tkey\tseries\tvalue"));
    for (const QString& row :
         {QStringLiteral("answers\t2024-07-15\tright\t3"), QStringLiteral("answers\t2024-07-15\twrong\t1"),
          QStringLiteral("answers\t2024-07-13\tright\t2"), QStringLiteral("kept\t2024-07-15\tshare\t1.000"),
          QStringLiteral("kept\ttarget\tshare\t0.900"), QStringLiteral("levels\t1\tnew\t1"),
          QStringLiteral("missed\t1\tword\tにつけ"), QStringLiteral("missed\t1\tmisses\t5"),
          QStringLiteral("missed\t1\tlog misses\t1"), QStringLiteral("missed\t2\tword\tものの")})
        EXPECT_TRUE(lines.contains(row)) << row.toStdString();
}

TEST_F(ProgressTest, WithNoAnswersEveryChartSaysSoInWords)
{
    WriteLog({{"ないことば", 3, 0}}); // a word the file lacks
    CProgressDlg& dlg = Open();
    for (Kind kind : {Kind::AnswersPerDay, Kind::Kept, Kind::DueAhead, Kind::PatternsByState}) {
        EXPECT_EQ(Description(kind), QStringLiteral("No answers yet: play a game or a review"));
        const QImage image = Grab(kind);
        // (The new patterns' grey is also a shade of the text's edges.)
        for (const QColor& colour :
             {CProgressChart::RightColour(), CProgressChart::WrongColour(), CProgressChart::YoungColour()})
            EXPECT_FALSE(HasColour(image, QRectF(QPointF(0, 0), image.deviceIndependentSize()), colour))
                << colour.name().toStdString();
    }
    // The misses are the log's: the grammar file's counts alone list nothing.
    EXPECT_EQ(dlg.MissedList()->rowCount(), 0);
}

TEST_F(ProgressTest, EachChartDrawsWhereItsFiguresAreAndNothingWhereNone)
{
    WriteSampleLog();
    Open();
    const QColor right = CProgressChart::RightColour();
    const QColor wrong = CProgressChart::WrongColour();

    CProgressChart* pAnswers = pDlg->Chart(Kind::AnswersPerDay);
    QImage image = Grab(Kind::AnswersPerDay);
    ASSERT_EQ(pAnswers->ItemCount(), 30);
    EXPECT_TRUE(HasColour(image, pAnswers->ItemSlot(29), right));
    EXPECT_TRUE(HasColour(image, pAnswers->ItemSlot(29), wrong));
    EXPECT_TRUE(HasColour(image, pAnswers->ItemSlot(27), right));
    EXPECT_FALSE(HasColour(image, pAnswers->ItemSlot(27), wrong));
    for (int nDay : {0, 10, 26, 28}) {
        EXPECT_FALSE(HasColour(image, pAnswers->ItemSlot(nDay), right)) << nDay;
        EXPECT_FALSE(HasColour(image, pAnswers->ItemSlot(nDay), wrong)) << nDay;
    }
    // Today's bar: four answers, three of them right, so the right part is
    // the taller and stands below the wrong one.
    const QRectF today = pAnswers->ItemSlot(29);
    const QRectF lower(today.left(), today.bottom() - today.height() / 4, today.width(),
                       today.height() / 4 - 1);
    EXPECT_TRUE(HasColour(image, lower, right));
    EXPECT_FALSE(HasColour(image, lower, wrong));

    // Kept: a point in the last two weeks (this one and the one before), none before.
    CProgressChart* pKept = pDlg->Chart(Kind::Kept);
    image = Grab(Kind::Kept);
    ASSERT_EQ(pKept->ItemCount(), 4);
    EXPECT_FALSE(HasColour(image, pKept->ItemSlot(0), right));
    EXPECT_FALSE(HasColour(image, pKept->ItemSlot(1), right));
    EXPECT_TRUE(HasColour(image, pKept->ItemSlot(2), right));
    EXPECT_TRUE(HasColour(image, pKept->ItemSlot(3), right));
    // The target line runs across the whole plot at 90%.
    const QRectF first = pKept->ItemSlot(0);
    const qreal yTarget = first.bottom() - first.height() * 0.9;
    EXPECT_TRUE(HasColour(image, QRectF(first.left(), yTarget - 2, first.width(), 4),
                          CProgressChart::TargetColour()));

    // Due ahead: a bar on each day the figures have reviews due, and on no other.
    CProgressChart* pDue = pDlg->Chart(Kind::DueAhead);
    image = Grab(Kind::DueAhead);
    const std::vector<int>& vecDue = pDlg->Figures()->DueAhead();
    int nDaysWithBars = 0;
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(HasColour(image, pDue->ItemSlot(i), right), vecDue[i] > 0) << i;
        nDaysWithBars += vecDue[i] > 0;
    }
    EXPECT_GE(nDaysWithBars, 1);

    // Patterns by state: level 1 new and young, level 2 young only, none mature.
    CProgressChart* pLevels = pDlg->Chart(Kind::PatternsByState);
    image = Grab(Kind::PatternsByState);
    ASSERT_EQ(pLevels->ItemCount(), 2);
    EXPECT_TRUE(HasColour(image, pLevels->ItemSlot(0), CProgressChart::NewColour()));
    EXPECT_TRUE(HasColour(image, pLevels->ItemSlot(0), CProgressChart::YoungColour()));
    EXPECT_FALSE(HasColour(image, pLevels->ItemSlot(0), CProgressChart::MatureColour()));
    EXPECT_FALSE(HasColour(image, pLevels->ItemSlot(1), CProgressChart::NewColour()));
    EXPECT_TRUE(HasColour(image, pLevels->ItemSlot(1), CProgressChart::YoungColour()));
}

TEST_F(ProgressTest, ADoubleClickInTheListChoosesTheEntryAndTheWindowKeepsItsPlace)
{
    WriteSampleLog();
    CProgressDlg& dlg = Open();
    QTableWidget* pList = dlg.MissedList();
    ASSERT_EQ(pList->rowCount(), 2);
    EXPECT_EQ(pList->item(0, 0)->text(), QStringLiteral("につけ"));
    EXPECT_EQ(pList->item(0, 2)->text(), QStringLiteral("5"));
    EXPECT_EQ(pList->item(1, 1)->text(), QStringLiteral("2"));
    QSignalSpy chosen(&dlg, &CProgressDlg::EntryChosen);
    const QPoint point = pList->visualItemRect(pList->item(1, 0)).center();
    // A double-click as the system delivers it: a click, then the second press.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The single click before it must not choose anything: the signal is expected once, carrying
    // 1, the zero-based place of ものの in the store.
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 1);

    dlg.resize(720, 640);
    dlg.hide();
    // The first window must be gone before Open builds the second, which takes its size from the
    // settings. From here on dlg refers to nothing.
    pDlg.reset();
    CProgressDlg& again = Open();
    EXPECT_EQ(again.size(), QSize(720, 640));
}

TEST_F(ProgressTest, AHiddenWindowReadsTheLogOnlyWhenShownAgain)
{
    WriteSampleLog();
    CProgressDlg& dlg = Open();
    dlg.hide();
    WriteLog({{"わけだ", 3, 0}});
    // Refreshing while hidden must leave the old texts standing, although the log now holds a
    // single answer. Showing the window then brings in the new figures.
    dlg.Refresh();
    EXPECT_EQ(Description(Kind::AnswersPerDay), QStringLiteral("Last 30 days: 6 answers, 83% right."));
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Description(Kind::AnswersPerDay), QStringLiteral("Last 30 days: 1 answer, 100% right."));
}

} // namespace
