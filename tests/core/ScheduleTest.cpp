#include "FsrsFixture.h"
#include "grammar/Renames.h"
#include "review/Schedule.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <tuple>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

// Numbers the records from 1 and repeats the last one at the end, since a store carries one record
// more than it has entries: five words give six records and a schedule of size 5. With no words
// there is nothing to repeat, and the store stays empty.
GrammarStore Store(const std::vector<std::u16string>& words)
{
    GrammarStore store;
    for (const std::u16string& word : words)
        store.push_back(GrammarRecord{static_cast<std::int32_t>(store.size() + 1), word, u"例文", 1, 0});
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

// Widens byte by byte, one char to one UTF-16 unit, so it is right for ASCII text alone; the
// Japanese words in these tests are written as u"" literals instead.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Writes one log row of four tab-separated fields, the last left empty, which is why the row ends
// in a tab before the line break.
std::string Line(const char* time, const char* word, int nGrade)
{
    return std::string(time) + "\t" + word + "\t" + std::to_string(nGrade) + "\t\n";
}

TEST(ScheduleTest, ReplaysALogInAnyLineOrderAsTheReferenceScheduledIt)
{
    // The reference's histories, each the answers to one word, grouped by
    // learner (zone, day start, retention); each group's lines shuffled
    // together as two programs could have written them, and replayed on the
    // group's learner's days.
    std::string strReference;
    const std::vector<ReferenceAnswer> answers = ReadHistories(strReference);
    std::map<std::tuple<std::string, int, double>, std::vector<ReferenceAnswer>> groups;
    for (const ReferenceAnswer& a : answers)
        groups[{a.strZone, a.nDayStart, a.dRetention}].push_back(a);
    ASSERT_GE(groups.size(), 30u);
    std::size_t nReplayed = 0;
    std::mt19937 random(7);
    for (const auto& [learner, group] : groups) {
        const auto& [strZone, nDayStart, dRetention] = learner;
        SCOPED_TRACE(strZone + " from " + std::to_string(nDayStart) + ":00 at " + std::to_string(dRetention));
        std::map<std::string, ReferenceAnswer> last;
        for (const ReferenceAnswer& a : group)
            last[a.strHistory] = a;
        std::vector<std::size_t> vecOrder(group.size());
        for (std::size_t i = 0; i < group.size(); ++i)
            vecOrder[i] = i;
        std::shuffle(vecOrder.begin(), vecOrder.end(), random);
        // Answers to one word at one time keep their order: the log's order is
        // all that tells them apart.
        std::map<std::pair<std::string, sys_seconds>, std::vector<std::size_t>> mapSameTime;
        for (std::size_t& i : vecOrder)
            mapSameTime[{group[i].strHistory, group[i].time}].push_back(i);
        for (auto& [key, vecAnswers] : mapSameTime)
            std::sort(vecAnswers.begin(), vecAnswers.end());
        std::string log(kReviewLogHeader);
        log += "\n";
        for (std::size_t& i : vecOrder) {
            std::vector<std::size_t>& vecSame = mapSameTime[{group[i].strHistory, group[i].time}];
            const ReferenceAnswer& a = group[vecSame.front()];
            vecSame.erase(vecSame.begin());
            log += Line(FormatUtcTime(a.time).c_str(), a.strHistory.c_str(), a.nGrade);
        }

        std::vector<std::u16string> words{u"につけ"};
        for (const auto& [history, a] : last)
            words.push_back(Ascii(history));
        const GrammarStore store = Store(words);
        const LocalDayOf zone = TableZone(answers, strZone, nDayStart);
        Schedule schedule(store, Fsrs(dRetention), zone);
        const ScheduleReplay replay = schedule.ReplayLogText(log, Renames());
        EXPECT_EQ(replay.status, ReviewLogStatus::Read);
        EXPECT_EQ(replay.nAnswers, group.size());
        EXPECT_EQ(replay.nSkipped, 0u);
        EXPECT_EQ(replay.nUnknown, 0u);
        nReplayed += replay.nAnswers;

        EXPECT_TRUE(schedule.IsNew(0));
        for (std::size_t i = 1; i < words.size(); ++i) {
            const ReferenceAnswer& a = last[std::string(words[i].begin(), words[i].end())];
            SCOPED_TRACE(a.strHistory);
            const FsrsCard& card = schedule.Card(i);
            EXPECT_PRED2(NearReference, card.dStability, a.dStability);
            EXPECT_PRED2(NearReference, card.dDifficulty, a.dDifficulty);
            if (const std::optional<int> nDays = RoundedReferenceInterval(a.dInterval)) {
                EXPECT_EQ(card.nDueDay, a.nDay + *nDays);
            }
            EXPECT_EQ(card.nLastDay, a.nDay);
            EXPECT_EQ(card.lastReview, a.time);
        }
    }
    EXPECT_EQ(nReplayed, answers.size());

    // The same log read from a file, which the replay reads twice for the
    // answers out of time order.
    const std::vector<ReferenceAnswer>& group = groups.begin()->second;
    std::string log(kReviewLogHeader);
    log += "\n";
    std::vector<std::u16string> words;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        log += Line(FormatUtcTime(it->time).c_str(), it->strHistory.c_str(), it->nGrade);
        if (std::find(words.begin(), words.end(), Ascii(it->strHistory)) == words.end())
            words.push_back(Ascii(it->strHistory));
    }
    const fs::path path = fs::temp_directory_path()
        / ("zk-schedule-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
           + ".reviews.tsv");
    std::ofstream(path, std::ios::binary) << log;
    const GrammarStore store = Store(words);
    const auto& [strZone, nDayStart, dRetention] = groups.begin()->first;
    Schedule fromFile(store, Fsrs(dRetention), TableZone(answers, strZone, nDayStart));
    Schedule fromText(store, Fsrs(dRetention), TableZone(answers, strZone, nDayStart));
    EXPECT_EQ(fromFile.ReplayLog(path, Renames()).nAnswers, group.size());
    fromText.ReplayLogText(log, Renames());
    fs::remove(path);
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(fromFile.Card(i), fromText.Card(i));
}

TEST(ScheduleTest, EqualTimesKeepFileOrderAndLaterAnswersContinueTheReplay)
{
    const GrammarStore store = Store({u"につけ", u"ものの"});
    Schedule schedule(store, Fsrs());
    schedule.ReplayLogText(
        Line("2024-05-01T09:00:00Z", "につけ", 1) + Line("2024-05-01T09:00:00Z", "につけ", 3)
            + Line("2024-05-01T09:00:00Z", "ものの", 3) + Line("2024-05-01T09:00:00Z", "ものの", 1),
        Renames());
    const Fsrs fsrs;
    const sys_seconds t = ParseUtcTime("2024-05-01T09:00:00Z").value();
    const long long nDay = UtcDay(t);
    EXPECT_EQ(schedule.Card(0),
              fsrs.Next(fsrs.Next(FsrsCard{}, t, nDay, FsrsGrade::Again), t, nDay, FsrsGrade::Good));
    EXPECT_EQ(schedule.Card(1),
              fsrs.Next(fsrs.Next(FsrsCard{}, t, nDay, FsrsGrade::Good), t, nDay, FsrsGrade::Again));
    EXPECT_NE(schedule.Card(0), schedule.Card(1));
    EXPECT_EQ(schedule.FirstReview(0), t);

    // The game's answers of the run go on from the replayed card.
    const FsrsCard before = schedule.Card(0);
    const sys_seconds due = t + std::chrono::days(before.nScheduledDays);
    EXPECT_TRUE(schedule.Apply(0, due, FsrsGrade::Good));
    EXPECT_EQ(schedule.Card(0), fsrs.Next(before, due, before.nDueDay, FsrsGrade::Good));
    EXPECT_EQ(schedule.FirstReview(0), t);

    // Replaying starts afresh: a log that is missing leaves every entry new.
    const ScheduleReplay replay =
        schedule.ReplayLog(fs::path("no-such-folder") / "missing.reviews.tsv", Renames());
    EXPECT_EQ(replay.status, ReviewLogStatus::Missing);
    EXPECT_TRUE(schedule.IsNew(0));
    EXPECT_FALSE(schedule.FirstReview(0).has_value());
    EXPECT_EQ(schedule.Card(0), FsrsCard{});
}

// A zone of one offset from UTC, hours east.
LocalDayOf Offset(int nHours, int nDayStart)
{
    return ZoneTableDays({{sys_seconds{}, nHours * 3600}}, nDayStart);
}

// The UTC time of a wall-clock time "2025-05-01T23:30:00" at an offset.
sys_seconds Wall(const std::string& local, int nHours)
{
    return ParseUtcTime(local + "Z").value() - std::chrono::hours(nHours);
}

TEST(ScheduleTest, LearnersAnsweringAtTheSameLocalTimesGetTheSameSchedule)
{
    // Two right answers an hour apart, around midnight and around 04:00 local
    // time, and answers in the evening and the next morning, in Tokyo and in
    // Los Angeles (summer time): UTC midnight falls elsewhere for each.
    const GrammarStore store = Store({u"A", u"B", u"C"});
    const std::vector<std::tuple<const char*, const char*, int>> answers = {
        {"2025-05-01T23:30:00", "A", 3}, {"2025-05-02T00:30:00", "A", 3}, // midnight between
        {"2025-05-02T03:30:00", "B", 3}, {"2025-05-02T04:30:00", "B", 3}, // the day's start between
        {"2025-05-02T21:00:00", "C", 3}, {"2025-05-03T08:00:00", "C", 1}, // evening, then morning
    };
    struct Case
    {
        int nDayStart;
        std::vector<int> vecElapsed; // of A, B, C's last answers
    };
    for (const Case& c : {Case{4, {0, 1, 1}}, Case{0, {1, 0, 1}}}) {
        std::vector<FsrsCard> vecCards[2];
        int nLearner = 0;
        for (int nHours : {9, -7}) {
            std::string log;
            for (const auto& [local, word, nGrade] : answers)
                log += Line(FormatUtcTime(Wall(local, nHours)).c_str(), word, nGrade);
            Schedule schedule(store, Fsrs(), Offset(nHours, c.nDayStart));
            schedule.ReplayLogText(log, Renames());
            for (std::size_t i = 0; i < 3; ++i) {
                FsrsCard card = schedule.Card(i);
                card.lastReview.reset();
                vecCards[nLearner].push_back(card);
                EXPECT_EQ(card.nElapsedDays, c.vecElapsed[i])
                    << i << " at " << nHours << "h from " << c.nDayStart;
            }
            ++nLearner;
        }
        EXPECT_EQ(vecCards[0], vecCards[1]);
    }

    // A one-day interval across the change to summer time lands on the next
    // local day: due on 10 March, whether the clock went forward or not.
    const LocalDayOf losAngeles = ZoneTableDays(
        {{sys_seconds{}, -8 * 3600}, {ParseUtcTime("2025-03-09T10:00:00Z").value(), -7 * 3600}}, 4);
    Schedule schedule(store, Fsrs(), losAngeles);
    schedule.ReplayLogText(Line(FormatUtcTime(Wall("2025-03-08T23:00:00", -8)).c_str(), "A", 1), Renames());
    EXPECT_EQ(schedule.Card(0).nScheduledDays, 1);
    EXPECT_EQ(LearnerDate(schedule.Card(0).nDueDay),
              std::chrono::year_month_day(std::chrono::year(2025), std::chrono::March, std::chrono::day(9)));
    const sys_seconds early = Wall("2025-03-09T03:59:59", -7); // 03:59 summer time: still 8 March's day
    const sys_seconds start = Wall("2025-03-09T04:00:00", -7);
    EXPECT_FALSE(schedule.IsDue(0, schedule.Day(early)));
    EXPECT_TRUE(schedule.IsDue(0, schedule.Day(start)));
}

TEST(ScheduleTest, AnswersAfterTheReadAreLeftOutAndAClockGoneBackAsksForAReplay)
{
    const GrammarStore store = Store({u"A", u"B"});
    const sys_seconds now = ParseUtcTime("2025-05-10T12:00:00Z").value();
    const std::string log = Line("2025-05-01T09:00:00Z", "A", 3) + Line("2025-05-10T12:00:00Z", "A", 3)
        + Line("2025-05-10T12:00:01Z", "B", 3) + Line("2030-01-01T00:00:00Z", "A", 1);
    Schedule schedule(store, Fsrs());
    const ScheduleReplay replay = schedule.ReplayLogText(log, Renames(), now);
    EXPECT_EQ(replay.nAnswers, 2u);
    ASSERT_EQ(replay.vecFuture.size(), 2u);
    EXPECT_EQ(replay.vecFuture[0].nLine, 3u);
    EXPECT_EQ(replay.vecFuture[1].nLine, 4u);
    EXPECT_EQ(replay.vecFuture[1].time, ParseUtcTime("2030-01-01T00:00:00Z").value());
    EXPECT_TRUE(schedule.IsNew(1)); // B's answer is a second ahead
    EXPECT_EQ(schedule.Card(0).nReps, 2);
    EXPECT_EQ(schedule.Card(0).lastReview, now);
    // Read without a moment, every answer counts.
    Schedule all(store, Fsrs());
    EXPECT_EQ(all.ReplayLogText(log, Renames()).nAnswers, 4u);

    // The clock goes back by an hour during the run: the answer is refused,
    // and the log replayed with it places it as a restart would.
    const sys_seconds back = now - std::chrono::hours(1);
    EXPECT_FALSE(schedule.Apply(1, back, FsrsGrade::Good));
    EXPECT_TRUE(schedule.IsNew(1));
    EXPECT_FALSE(schedule.Apply(0, back, FsrsGrade::Again));
    const std::string written = log + Line("2025-05-10T11:00:00Z", "A", 1);
    Schedule replayed(store, Fsrs());
    replayed.ReplayLogText(written, Renames(), back);
    Schedule restarted(store, Fsrs());
    restarted.ReplayLogText(Line("2025-05-01T09:00:00Z", "A", 3) + Line("2025-05-10T11:00:00Z", "A", 1),
                            Renames());
    EXPECT_EQ(replayed.Card(0), restarted.Card(0));
    EXPECT_TRUE(replayed.IsNew(1));
    // Later answers are applied as they come.
    EXPECT_TRUE(replayed.Apply(1, back + std::chrono::minutes(5), FsrsGrade::Good));
}

TEST(ScheduleTest, AMissTakenBackIsReplayedAsARightAnswer)
{
    const GrammarStore store = Store({u"A", u"B"});
    const std::string answers = Line("2025-05-01T09:00:00Z", "A", 3) + Line("2025-05-03T09:00:00Z", "A", 1)
        + Line("2025-05-03T09:00:00Z", "A", 1) + Line("2025-05-03T09:00:05Z", "B", 1);
    // Taken back: one of the two misses at 09:00, twice (the second finds the
    // other), then a third time (no miss left), and a time with no miss.
    const auto back = [](const char* time, const char* word, const char* miss) {
        return std::string(time) + "\t" + word + "\t3\t\t\t" + miss + "\n";
    };
    struct Case
    {
        std::string takeBacks;
        std::size_t nTakenBack;
        std::string same; // the log of answers alone that gives the same cards
    };
    const Case cases[] = {
        {"", 0, answers},
        {back("2025-05-03T09:01:00Z", "A", "2025-05-03T09:00:00Z"), 1,
         Line("2025-05-01T09:00:00Z", "A", 3) + Line("2025-05-03T09:00:00Z", "A", 3)
             + Line("2025-05-03T09:00:00Z", "A", 1) + Line("2025-05-03T09:00:05Z", "B", 1)},
        {back("2025-05-03T09:01:00Z", "A", "2025-05-03T09:00:00Z")
             + back("2025-05-03T09:02:00Z", "A", "2025-05-03T09:00:00Z")
             + back("2025-05-03T09:03:00Z", "A", "2025-05-03T09:00:00Z")
             + back("2025-05-03T09:03:00Z", "B", "2025-05-03T09:00:00Z")
             + back("2025-05-03T09:03:00Z", "A", "2025-05-01T09:00:00Z"), // no miss then
         2,
         Line("2025-05-01T09:00:00Z", "A", 3) + Line("2025-05-03T09:00:00Z", "A", 3)
             + Line("2025-05-03T09:00:00Z", "A", 3) + Line("2025-05-03T09:00:05Z", "B", 1)},
    };
    for (const Case& c : cases) {
        Schedule schedule(store, Fsrs());
        const ScheduleReplay replay = schedule.ReplayLogText(answers + c.takeBacks, Renames());
        EXPECT_EQ(replay.nAnswers, 4u);
        EXPECT_EQ(replay.nTakenBack, c.nTakenBack) << c.takeBacks;
        Schedule same(store, Fsrs());
        same.ReplayLogText(c.same, Renames());
        EXPECT_EQ(schedule.Card(0), same.Card(0)) << c.takeBacks;
        EXPECT_EQ(schedule.Card(1), same.Card(1)) << c.takeBacks;
    }
    // A take-back read before its time has come is left out with the answers.
    Schedule early(store, Fsrs());
    const ScheduleReplay replay =
        early.ReplayLogText(answers + back("2025-05-03T09:01:00Z", "A", "2025-05-03T09:00:00Z"), Renames(),
                            ParseUtcTime("2025-05-03T09:00:30Z").value());
    EXPECT_EQ(replay.nTakenBack, 0u);
    ASSERT_EQ(replay.vecFuture.size(), 1u);
    EXPECT_EQ(replay.vecFuture[0].nLine, 5u);
    EXPECT_EQ(early.Card(0).nLapses, 1);
}

TEST(ScheduleTest, OldWordsGoToTheirEntryThroughRenamesAndUnknownWordsAreReported)
{
    // Two entries share ばかりに; one word no log can hold.
    const GrammarStore store = Store({u"につけ", u"ばかりに", u"ものの", u"ばかりに", u"a\tb"});
    Renames renames;
    renames.AddText("旧につけ\tにつけ\n" // to an entry
                    "古\t中\n中\tものの\n" // through a rename of a rename
                    "消えた\tない\n" // to a word the file lacks
                    "x\ty\ny\tx\n"); // a loop
    Schedule schedule(store, Fsrs());
    EXPECT_EQ(schedule.size(), 5u);
    EXPECT_EQ(schedule.FindEntry(u"ばかりに"), 1u);
    EXPECT_EQ(schedule.WordEntry(3), 1u);
    EXPECT_EQ(schedule.FindEntry(u"a\tb"), 5u);
    EXPECT_EQ(schedule.FindEntry(u"旧につけ"), 5u);

    const ScheduleReplay replay = schedule.ReplayLogText(
        std::string(kReviewLogHeader) + "\n" + Line("2024-05-01T09:00:00Z", "旧につけ", 3)
            + Line("2024-05-02T09:00:00Z", "につけ", 3) + Line("2024-05-01T09:00:00Z", "古", 1)
            + Line("2024-05-01T09:00:00Z", "消えた", 3) + Line("2024-05-01T09:00:00Z", "x", 3)
            + "2024-05-01T09:00:00Z\tものの\t9\t\n" + Line("2024-05-01T09:00:00Z", "ばかりに", 4)
            + Line("2024-05-01T09:00:00Z", "消えた", 3) + Line("2024-05-01T09:00:00Z", "ニツケ", 3),
        renames);
    EXPECT_EQ(replay.nAnswers, 4u);
    EXPECT_EQ(replay.nRenamed, 2u);
    // Counted, not kept: lines 5, 6, 9 and 10 name no entry, line 7 is malformed.
    EXPECT_EQ(replay.nSkipped, 1u);
    EXPECT_EQ(replay.nUnknown, 4u);

    EXPECT_EQ(schedule.Card(0).nReps, 2); // the old word's answer and the current one's
    EXPECT_EQ(schedule.Card(2).nReps, 1);
    EXPECT_EQ(schedule.Card(2).dStability, 0.212);
    EXPECT_EQ(schedule.Card(1).nReps, 1);
    EXPECT_EQ(schedule.Card(3), schedule.Card(1));
    EXPECT_TRUE(schedule.IsNew(4));
}

TEST(RenamesTest, ReadsOldTabCurrentLinesAndFollowsRenamesToAnEntry)
{
    struct Case
    {
        const char* line;
        const char16_t* old; // null: the line is skipped
        const char16_t* current;
    };
    const Case cases[] = {
        {"にかかわらず\tにかかわらず,にかかわりなく", u"にかかわらず", u"にかかわらず,にかかわりなく"},
        {"a \t b", u"a ", u" b"}, // words stand unit for unit
        {"a\ta", nullptr, nullptr},
        {"a", nullptr, nullptr},
        {"a\t", nullptr, nullptr},
        {"\tb", nullptr, nullptr},
        {"a\tb\tc", nullptr, nullptr},
        {"a\xE3\x81\tb", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<RenameLine> parsed = ParseRenameLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.old != nullptr) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->strOld, c.old);
            EXPECT_EQ(parsed->strCurrent, c.current);
        }
    }

    Renames renames;
    renames.AddText(
        "\xEF\xBB\xBF# old\tcurrent\r\n\r\na\tb\r\nb\tc\r\nc\td\r\nbroken\r\nl\tm\nm\tl\nq\tr\nq\ts");
    EXPECT_EQ(renames.size(), 6u);
    ASSERT_NE(renames.Find(u"q"), nullptr);
    EXPECT_EQ(*renames.Find(u"q"), u"s"); // a later line replaces an earlier one
    EXPECT_EQ(renames.Find(u"# old"), nullptr);
    EXPECT_EQ(renames.Find(u"d"), nullptr);

    // The first word on the way that names an entry.
    const auto entries = [](std::vector<std::u16string> words) {
        return [words](std::u16string_view word) {
            return std::find(words.begin(), words.end(), word) != words.end();
        };
    };
    EXPECT_EQ(*renames.FindEntryWord(u"a", entries({u"d"})), u"d");
    EXPECT_EQ(*renames.FindEntryWord(u"a", entries({u"c", u"d"})), u"c");
    EXPECT_EQ(renames.FindEntryWord(u"a", entries({u"x"})), nullptr);
    EXPECT_EQ(renames.FindEntryWord(u"l", entries({u"x"})), nullptr); // a loop ends
    EXPECT_EQ(*renames.FindEntryWord(u"l", entries({u"l"})), u"l");
    EXPECT_EQ(renames.FindEntryWord(u"z", entries({u"z"})), nullptr);
}

// A log file of the test's, removed afterwards.
class ScheduleSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path()
            / ("zk-snapshot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".reviews.tsv");
    }
    void TearDown() override { fs::remove(m_path); }

    void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }
    void Append(const std::string& text) const
    {
        std::ofstream(m_path, std::ios::binary | std::ios::app) << text;
    }

    // Every card, first day and count the schedule holds, for comparison.
    static std::string State(const Schedule& schedule)
    {
        std::string text;
        for (std::size_t i = 0; i < schedule.size(); ++i) {
            const FsrsCard& card = schedule.Card(i);
            text += std::to_string(card.nReps) + " " + std::to_string(card.dStability) + " "
                + std::to_string(card.nDueDay) + " " + std::to_string(schedule.FirstDay(i).value_or(-1)) + " "
                + std::to_string(schedule.Misses(i)) + "\n";
        }
        // The days a snapshot keeps: those a year's figures can show.
        for (const DayCounts& day : schedule.Days()) {
            if (!schedule.Days().empty() && day.nDay < schedule.Days().back().nDay - kSnapshotDays)
                continue;
            text += std::to_string(day.nDay);
            for (const DayTally& t : day.tallies)
                text += " " + std::to_string(t.nRight) + "/" + std::to_string(t.nWrong) + "/"
                    + std::to_string(t.nReviews) + "/" + std::to_string(t.nReviewsRight);
            text += "\n";
        }
        return text;
    }

    fs::path m_path;
};

TEST_F(ScheduleSnapshotTest, ASnapshotSparesTheReplayOfWhatItHoldsAndAnyDifferenceReplaysTheWhole)
{
    const GrammarStore store = Store({u"A", u"B", u"C"});
    const sys_seconds now = ParseUtcTime("2025-06-01T00:00:00Z").value();
    const std::string head = std::string(kReviewLogHeader) + "\n" + Line("2025-05-01T09:00:00Z", "A", 3)
        + Line("2025-05-01T09:00:05Z", "B", 1) + "junk\n" + Line("2025-05-01T09:00:09Z", "X", 3)
        + Line("2025-05-03T09:00:00Z", "A", 1);
    const std::string tail = Line("2025-05-04T09:00:00Z", "B", 3) + Line("2025-05-04T09:00:05Z", "C", 1);
    Write(head);
    Schedule first(store, Fsrs());
    first.ReplayLog(m_path, Renames(), now);
    const std::optional<std::string> snapshot = first.Snapshot("key");
    ASSERT_TRUE(snapshot);
    Append(tail);

    // Going on from the snapshot: the lines after it alone, the same schedule.
    Schedule whole(store, Fsrs());
    whole.ReplayLog(m_path, Renames(), now);
    Schedule resumed(store, Fsrs());
    const ScheduleReplay replay = resumed.ReplayLogFrom(*snapshot, "key", m_path, Renames(), now);
    EXPECT_TRUE(replay.bFromSnapshot);
    EXPECT_EQ(replay.nAnswers, 2u);
    EXPECT_EQ(State(resumed), State(whole));
    // Its own snapshot covers the whole log now.
    EXPECT_EQ(resumed.Snapshot("key"), whole.Snapshot("key"));

    // Whatever differs, the whole log is replayed and gives the same schedule.
    std::string torn = *snapshot;
    torn[torn.size() / 2] ^= 1;
    struct Case
    {
        const char* what;
        std::string snapshot;
        std::string key;
        GrammarStore store;
        double dRetention;
        std::optional<sys_seconds> readAt;
    };
    GrammarStore otherLevel = store;
    otherLevel[1].nLevel = 2;
    const std::vector<Case> cases = {
        {"another key (zone, day start, renames)", *snapshot, "other", store, 0.9, now},
        {"other words", *snapshot, "key", Store({u"A", u"B", u"D"}), 0.9, now},
        {"another level", *snapshot, "key", otherLevel, 0.9, now},
        {"another retention", *snapshot, "key", store, 0.85, now},
        {"a clock set back before its answers", *snapshot, "key", store, 0.9,
         ParseUtcTime("2025-05-02T00:00:00Z").value()},
        {"a byte changed", torn, "key", store, 0.9, now},
        {"cut short", snapshot->substr(0, snapshot->size() - 9), "key", store, 0.9, now},
        {"empty", "", "key", store, 0.9, now},
    };
    for (const Case& c : cases) {
        Schedule expected(c.store, Fsrs(c.dRetention));
        expected.ReplayLog(m_path, Renames(), c.readAt);
        Schedule schedule(c.store, Fsrs(c.dRetention));
        EXPECT_FALSE(schedule.ReplayLogFrom(c.snapshot, c.key, m_path, Renames(), c.readAt).bFromSnapshot)
            << c.what;
        EXPECT_EQ(State(schedule), State(expected)) << c.what;
    }

    // The log itself changed: another start, or a take-back or an answer out
    // of time order after the snapshot.
    const std::vector<std::pair<const char*, std::string>> logs = {
        {"another log",
         std::string(kReviewLogHeader) + "\n" + Line("2025-05-01T09:00:00Z", "C", 3)
             + head.substr(kReviewLogHeader.size() + 1) + tail},
        {"shorter", head.substr(0, head.size() - 10)},
        {"a take-back", head + "2025-05-04T09:00:00Z\tB\t3\t\t\t2025-05-01T09:00:05Z\n"},
        {"out of time order", head + Line("2025-05-02T09:00:00Z", "A", 3)},
    };
    for (const auto& [what, log] : logs) {
        Write(log);
        Schedule expected(store, Fsrs());
        expected.ReplayLog(m_path, Renames(), now);
        Schedule schedule(store, Fsrs());
        EXPECT_FALSE(schedule.ReplayLogFrom(*snapshot, "key", m_path, Renames(), now).bFromSnapshot) << what;
        EXPECT_EQ(State(schedule), State(expected)) << what;
    }
}

TEST_F(ScheduleSnapshotTest, AnAnswerLeftOutForItsTimeHoldsTheSnapshotOnlyUntilThen)
{
    const GrammarStore store = Store({u"A", u"B"});
    Write(std::string(kReviewLogHeader) + "\n" + Line("2025-05-01T09:00:00Z", "A", 3)
          + Line("2025-07-01T09:00:00Z", "B", 1));
    const sys_seconds june = ParseUtcTime("2025-06-01T00:00:00Z").value();
    Schedule first(store, Fsrs());
    first.ReplayLog(m_path, Renames(), june);
    const std::optional<std::string> snapshot = first.Snapshot("key");
    ASSERT_TRUE(snapshot);
    Schedule before(store, Fsrs());
    EXPECT_TRUE(before.ReplayLogFrom(*snapshot, "key", m_path, Renames(), june).bFromSnapshot);
    EXPECT_TRUE(before.IsNew(1));
    Schedule after(store, Fsrs());
    EXPECT_FALSE(
        after.ReplayLogFrom(*snapshot, "key", m_path, Renames(), june + std::chrono::days(31)).bFromSnapshot);
    EXPECT_FALSE(after.IsNew(1));
    // Answers applied since the replay are no snapshot of the log.
    ASSERT_TRUE(before.Apply(0, june, FsrsGrade::Good));
    EXPECT_FALSE(before.Snapshot("key"));
}

// A snapshot whose checksum holds but whose records do not (a program's
// fault, or a file put together by hand) is read within its bounds whatever
// byte differs, and one refused gives the whole replay's schedule.
TEST_F(ScheduleSnapshotTest, ASnapshotWithAnyByteChangedIsReadSafely)
{
    const GrammarStore store = Store({u"A", u"B", u"C"});
    Write(std::string(kReviewLogHeader) + "\n" + Line("2025-05-01T09:00:00Z", "A", 3)
          + "2025-05-02T09:00:00Z\tA\t1\t\t0000000a\n" + Line("2025-05-03T09:00:00Z", "B", 3));
    const sys_seconds now = ParseUtcTime("2025-06-01T00:00:00Z").value();
    Schedule whole(store, Fsrs());
    whole.ReplayLog(m_path, Renames(), now);
    const std::optional<std::string> snapshot = whole.Snapshot("key");
    ASSERT_TRUE(snapshot);
    const std::size_t nBody = snapshot->size() - sizeof(std::uint64_t);
    for (std::size_t i = 16; i < nBody; ++i) {
        std::string changed = *snapshot;
        changed[i] ^= 0x5A;
        const std::uint64_t nChecksum = ReviewChecksum(std::string_view(changed).substr(0, nBody));
        std::memcpy(changed.data() + nBody, &nChecksum, sizeof nChecksum);
        Schedule schedule(store, Fsrs());
        if (!schedule.ReplayLogFrom(changed, "key", m_path, Renames(), now).bFromSnapshot)
            EXPECT_EQ(State(schedule), State(whole)) << "byte " << i;
    }
}

// A review asks each pattern with the sentence it showed least recently:
// the schedule keeps when each word was asked with each sentence (the
// newest of them when there are more than it keeps), from the log, from the
// answers applied and through a snapshot, so that the log is not read again.
TEST_F(ScheduleSnapshotTest, EachWordKeepsWhenItWasLastAskedWithEachSentence)
{
    const GrammarStore store = Store({u"A", u"B"});
    const auto asked = [](const char* time, const char* word, const char* sentence) {
        return std::string(time) + "\t" + word + "\t3\t\t" + sentence + "\n";
    };
    // A with its own sentence, then key a twice (the later time counts,
    // whatever the order), a take-back naming key b (no asking), B with key c
    // and an unknown word; then six more keys of A, as many as it keeps.
    std::string text = std::string(kReviewLogHeader) + "\n" + Line("2025-05-01T09:00:00Z", "A", 3)
        + asked("2025-05-02T09:00:00Z", "A", "0000000a") + asked("2025-04-30T09:00:00Z", "A", "0000000a")
        + "2025-05-02T09:01:00Z\tA\t3\t\t0000000b\t2025-04-30T09:00:00Z\n"
        + asked("2025-05-02T09:00:00Z", "B", "0000000c") + asked("2025-05-02T09:00:00Z", "X", "0000000d");
    for (int k = 1; k <= 6; ++k)
        text += asked(("2025-05-1" + std::to_string(k) + "T09:00:00Z").c_str(), "A",
                      ("1000000" + std::to_string(k)).c_str());
    // A key older than all those kept is not kept.
    text += asked("2025-04-01T09:00:00Z", "A", "20000000");
    Write(text);
    const sys_seconds now = ParseUtcTime("2025-06-01T00:00:00Z").value();
    const auto when = [](const Schedule& schedule, std::size_t nEntry, const char* key) {
        const std::optional<sys_seconds> time = schedule.LastAsked(nEntry, key);
        return time ? FormatUtcTime(*time) : std::string("never");
    };
    Schedule first(store, Fsrs());
    first.ReplayLog(m_path, Renames(), now);
    EXPECT_EQ(when(first, 0, ""), "2025-05-01T09:00:00Z");
    EXPECT_EQ(when(first, 0, "0000000a"), "2025-05-02T09:00:00Z");
    EXPECT_EQ(when(first, 0, "0000000b"), "never");
    EXPECT_EQ(when(first, 0, "10000006"), "2025-05-16T09:00:00Z");
    EXPECT_EQ(when(first, 0, "20000000"), "never");
    EXPECT_EQ(when(first, 0, "0000000c"), "never");
    EXPECT_EQ(when(first, 1, "0000000c"), "2025-05-02T09:00:00Z");
    const std::optional<std::string> snapshot = first.Snapshot("key");
    ASSERT_TRUE(snapshot);

    // One key more: the sentence asked longest ago, the file's own, gives way.
    Append(asked("2025-05-20T09:00:00Z", "A", "10000007"));
    Schedule whole(store, Fsrs());
    whole.ReplayLog(m_path, Renames(), now);
    Schedule resumed(store, Fsrs());
    ASSERT_TRUE(resumed.ReplayLogFrom(*snapshot, "key", m_path, Renames(), now).bFromSnapshot);
    for (const Schedule* schedule : {&whole, &resumed}) {
        EXPECT_EQ(when(*schedule, 0, ""), "never");
        EXPECT_EQ(when(*schedule, 0, "0000000a"), "2025-05-02T09:00:00Z");
        EXPECT_EQ(when(*schedule, 0, "10000007"), "2025-05-20T09:00:00Z");
        EXPECT_EQ(when(*schedule, 1, "0000000c"), "2025-05-02T09:00:00Z");
    }
    EXPECT_EQ(resumed.Snapshot("key"), whole.Snapshot("key"));
    // An answer of the run, with the file's own sentence again.
    ASSERT_TRUE(resumed.Apply(0, now, FsrsGrade::Good, ""));
    EXPECT_EQ(when(resumed, 0, ""), "2025-06-01T00:00:00Z");
    EXPECT_EQ(when(resumed, 0, "0000000a"), "never") << "the oldest gave way";
}

} // namespace
