#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "document/CDataPaths.h"
#include "document/CZettelkramDoc.h"
#include "review/UtcTime.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The main window, the list and the wiring over a grammar file of six
// level-1 entries in a folder of the test's, with the log beside it.
class StudyTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        for (int n = 0; n < 6; ++n) {
            const std::u16string word = u"語" + std::u16string(1, static_cast<char16_t>(u'a' + n));
            doc.Store().push_back({n + 1, word, u"例文" + word + u"です", 1, 0});
        }
        doc.Store().push_back(doc.Store().back());
        doc.SetGrammarFile(dir.filePath(QStringLiteral("JLPTGrammar.dat")));
        Wire();
    }
    void WriteLog(const QByteArray& lines)
    {
        QFile log(doc.Study().LogFile());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("time\tword\tgrade\tms\n" + lines);
    }
};

// Patterns answered long ago are due: the menu counts them as it opens, and
// a review asks them first, then the new ones; its answers reach the log and
// a screen reader hears each question with its four choices.
TEST_F(StudyTest, ReviewCountsAsksDueThenNewAndLogsEveryAnswer)
{
    WriteLog("2020-01-01T08:00:00Z\t語d\t3\t900\n2020-01-01T08:00:00Z\t語b\t3\t\n");
    QAction* pReview = frame.Action(CMainFrame::ID_STUDY_REVIEW);
    ASSERT_NE(pReview, nullptr);
    EXPECT_EQ(pReview->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_FALSE(pReview->statusTip().isEmpty());
    emit frame.Menu(4)->aboutToShow();
    // Two due, and the four never answered are new (the day's quota is 10).
    EXPECT_EQ(pReview->text(), QStringLiteral("&Review due patterns (2 due, 4 new)"));

    pReview->trigger();
    CGameDlg* pGame = windows->Game();
    ASSERT_NE(pGame, nullptr);
    ASSERT_TRUE(pGame->RulesForTests().IsReview());
    // Both were answered alike: file order decides; then the new ones.
    EXPECT_EQ(pGame->RulesForTests().State().m_vecQuestion, (std::vector<unsigned>{1, 3, 0, 2, 4, 5}));
    EXPECT_EQ(pGame->RulesForTests().CurrentEntry()->strGrammar, u"語b");
    const QString strDescription = pGame->accessibleDescription();
    EXPECT_TRUE(strDescription.startsWith(QStringLiteral("例文______です"))) << strDescription.toStdString();
    EXPECT_EQ(strDescription.count(QLatin1Char('\n')), 4);
    // No second review while one is played.
    emit frame.Menu(4)->aboutToShow();
    EXPECT_FALSE(pReview->isEnabled());

    pGame->RulesForTests().TimeOut();
    doc.Study().Sync();
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5); // header, two answers, the time-out, and the final line end
    EXPECT_TRUE(lines[3].contains("\t語b\t1\t")) << lines[3].toStdString();
}

// With nothing due and no new pattern left (all six answered right a
// minute ago), a box says when the next review is due, and no game starts.
TEST_F(StudyTest, NothingToReviewSaysWhenTheNextIsDue)
{
    const QByteArray time = QDateTime::currentDateTimeUtc()
                                .addSecs(-60)
                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
                                .toLatin1();
    QByteArray lines;
    for (char c = 'a'; c <= 'f'; ++c)
        lines += time + "\t語" + QByteArray(1, c) + "\t3\t\n";
    WriteLog(lines);
    // The menu says so before a review is asked for.
    emit frame.Menu(4)->aboutToShow();
    EXPECT_TRUE(frame.Action(CMainFrame::ID_STUDY_REVIEW)
                    ->text()
                    .startsWith(QStringLiteral("&Review due patterns (none due until ")))
        << frame.Action(CMainFrame::ID_STUDY_REVIEW)->text().toStdString();
    windows->OnReview();
    EXPECT_EQ(windows->Game(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Nothing to review. The next review is due ")))
        << boxes.texts[0].toStdString();
}

// A miss taken back is logged as a line of its own, and the schedule
// replayed from the log reads the miss as right: no lapse.
TEST_F(StudyTest, AMissTakenBackIsLoggedAndTheScheduleReadsItAsRight)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto utc = [](const QDateTime& time) {
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
    };
    WriteLog(utc(now.addDays(-10)) + "\t語a\t3\t\n" + utc(now.addSecs(-60)) + "\t語a\t1\t\n");
    EXPECT_EQ(doc.Study().GetSchedule().Card(0).nLapses, 1);
    const std::chrono::sys_seconds miss(std::chrono::seconds(now.addSecs(-60).toSecsSinceEpoch()));
    doc.Study().TakeBackMiss(doc.Store()[0], miss);
    EXPECT_EQ(doc.Study().GetSchedule().Card(0).nLapses, 0);
    EXPECT_EQ(doc.Study().GetSchedule().Card(0).nReps, 2);
    doc.Study().Sync();
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].endsWith("\t語a\t3\t\t\t" + utc(now.addSecs(-60)))) << lines[3].toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());
}

} // namespace

namespace {

// The program's learner's days, on Qt's time zones, are the days the
// reference's histories were counted in (Node's time zones): in Tokyo, Los
// Angeles and Berlin, across both changes of summer time, from midnight and
// from 04:00.
TEST(StudyRecordDays, AreTheLearnersDaysOfTheHistoriesTable)
{
    std::ifstream in(std::string(ZK_FIXTURES_DIR) + "/fsrs-rs-histories.tsv", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::map<std::pair<std::string, int>, LocalDayOf> zones;
    int nAnswers = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f(1);
        for (char c : line) {
            if (c == '\t')
                f.emplace_back();
            else
                f.back().push_back(c);
        }
        ASSERT_GE(f.size(), 8u) << line;
        LocalDayOf& days = zones[{f[1], std::stoi(f[2])}];
        if (!days)
            days = CStudyRecord::LearnerDays(QTimeZone(QByteArray::fromStdString(f[1])), std::stoi(f[2]));
        const std::optional<std::chrono::sys_seconds> time = ParseUtcTime(f[4]);
        ASSERT_TRUE(time.has_value()) << line;
        EXPECT_EQ(days(*time), std::stoll(f[7])) << line;
        ++nAnswers;
    }
    EXPECT_EQ(zones.size(), 6u);
    EXPECT_GE(nAnswers, 2500);
}

} // namespace

namespace {

std::string Cards(const Schedule& schedule)
{
    std::string text;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        const FsrsCard& card = schedule.Card(i);
        text += std::to_string(card.nReps) + " " + std::to_string(card.dStability) + " "
            + std::to_string(card.nDueDay) + " " + std::to_string(schedule.Misses(i)) + "\n";
    }
    return text + std::to_string(schedule.Days().size());
}

TEST_F(StudyTest, TheSchedulesSnapshotSparesTheNextReplayAndOneThatIsNotItsIsNeverTaken)
{
    // Enough answers for the replay to keep a snapshot in the state folder.
    QByteArray lines;
    const auto start = ParseUtcTime("2026-01-01T09:00:00Z").value();
    for (int i = 0; i < 2500; ++i) {
        const std::u16string word = u"語" + std::u16string(1, static_cast<char16_t>(u'a' + i % 6));
        lines += QByteArray::fromStdString(*FormatReviewLogLine(
            start + std::chrono::minutes(90 * i), word, i % 5 ? FsrsGrade::Good : FsrsGrade::Again, 1200));
    }
    WriteLog(lines);
    const QString strSnapshot = doc.Study().SnapshotFile();
    EXPECT_FALSE(QFile::exists(strSnapshot));
    const std::string replayed = Cards(doc.Study().GetSchedule());
    ASSERT_TRUE(QFile::exists(strSnapshot));
    EXPECT_TRUE(strSnapshot.startsWith(CDataPaths::StateFolder()));

    // From the snapshot, from one torn or cut short, and from none: the same schedule.
    QFile file(strSnapshot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray snapshot = file.readAll();
    file.close();
    for (const QByteArray& bytes : {snapshot, snapshot.left(snapshot.size() / 2),
                                    QByteArray(snapshot).replace(100, 8, "00000000"), QByteArray()}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        doc.Study().Forget();
        EXPECT_EQ(Cards(doc.Study().GetSchedule()), replayed);
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

} // namespace
