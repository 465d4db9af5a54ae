#include "grammar/Renames.h"
#include "review/ProgressFigures.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

sys_seconds Utc(const char* text)
{
    // value() throws when the text is not a time, so a mistyped time in a test fails at once
    // instead of giving a wrong figure.
    return ParseUtcTime(text).value();
}

// A Wednesday, 12:00 UTC.
const sys_seconds kNow = Utc("2024-05-15T12:00:00Z");

// Local days of a fixed offset from UTC, as days since 1970-01-01.
LocalDayOf Zone(int nMinutes)
{
    // The offset is added before rounding, and floor rounds towards the earlier day. With -210
    // minutes, 03:29:59Z on 15 May becomes 23:59:59 on 14 May and counts for the 14th.
    return [nMinutes](sys_seconds t) {
        return static_cast<long long>(floor<days>(t + minutes(nMinutes)).time_since_epoch().count());
    };
}

year_month_day DateOf(long long nDay)
{
    return year_month_day(sys_days(days(nDay)));
}

long long Day(const char* date)
{
    return floor<days>(Utc((std::string(date) + "T00:00:00Z").c_str())).time_since_epoch().count();
}

// 09:00 UTC on the day a card is due, in UTC days.
sys_seconds DueTime(const FsrsCard& card)
{
    return sys_seconds(sys_days(days(card.nDueDay))) + hours(9);
}

struct Entry
{
    const char* word;
    int nLevel;
    int nMisses = 0;
};

GrammarStore Store(const std::vector<Entry>& entries)
{
    GrammarStore store;
    for (const Entry& e : entries) {
        const std::string word(e.word);
        store.push_back(GrammarRecord{static_cast<std::int32_t>(store.size() + 1),
                                      std::u16string(word.begin(), word.end()), u"例文", e.nLevel,
                                      e.nMisses});
    }
    store.push_back(store.back());
    return store;
}

struct Answer
{
    const char* time;
    const char* word;
    int nGrade;
};

std::string Log(const std::vector<Answer>& answers)
{
    // Log({}) gives the header line alone, which is the start for tests that append their own
    // lines.
    std::string log(kReviewLogHeader);
    log += "\n";
    for (const Answer& a : answers)
        log += std::string(a.time) + "\t" + a.word + "\t" + std::to_string(a.nGrade) + "\t1500\n";
    return log;
}

// The figures as the window makes them: from the answers the schedule
// replayed from the log holds. They are what counting the log's own lines
// gives, every chart of them.
ProgressFigures Figures(const GrammarStore& store, const std::string& log, int nZoneMinutes = 0,
                        LevelFilter nFilter = kLevelBoth, const Renames& renames = Renames(),
                        sys_seconds now = kNow)
{
    Schedule schedule(store, Fsrs(), Zone(nZoneMinutes));
    schedule.ReplayLogText(log, renames, now);
    const ProgressSources sources{store, schedule, renames, nFilter, {now, DateOf}};
    ProgressFigures figures = ProgressFigures::FromSchedule(sources);
    EXPECT_EQ(figures.Tsv(365), ProgressFigures::ReadText(log, sources).Tsv(365)) << log;
    return figures;
}

// The day of the span an answer fell on, counted back from today (0), or -1
// when it fell on none.
int DaysBack(const ProgressFigures& figures)
{
    // The list runs from the oldest day to today, so index 364 is today and gives 0, while index 0
    // gives 364.
    const std::vector<DayAnswers> vecDays = figures.AnswersPerDay(365);
    int nFound = -1;
    for (std::size_t i = 0; i < vecDays.size(); ++i) {
        if (vecDays[i].nRight + vecDays[i].nWrong > 0) {
            // The helper is meant for logs with a single answer; a second day with answers fails
            // here instead of silently replacing the first.
            EXPECT_EQ(nFound, -1) << "answers on two days";
            nFound = static_cast<int>(vecDays.size() - 1 - i);
        }
    }
    return nFound;
}

TEST(ProgressFiguresTest, AnswersFallOnTheLearnersLocalDay)
{
    const GrammarStore store = Store({{"A", 1}});
    struct Case
    {
        const char* time;
        int nZoneMinutes;
        int nDaysBack; // -1: outside the year shown (or after now)
    };
    const Case cases[] = {
        {"2024-05-14T23:59:59Z", 0, 1},
        {"2024-05-15T00:00:00Z", 0, 0},
        {"2024-05-14T14:59:59Z", 9 * 60, 1}, // 23:59:59 in Tokyo
        {"2024-05-14T15:00:00Z", 9 * 60, 0}, // midnight in Tokyo
        {"2024-05-15T04:59:59Z", -5 * 60, 1},
        {"2024-05-15T05:00:00Z", -5 * 60, 0},
        {"2024-05-15T03:29:59Z", -210, 1}, // an offset of a half hour
        {"2024-05-15T03:30:00Z", -210, 0},
        {"2024-05-14T18:14:59Z", 5 * 60 + 45, 1}, // and of three quarters
        {"2024-05-14T18:15:00Z", 5 * 60 + 45, 0},
        {"2023-05-17T00:00:00Z", 0, 364}, // the first day of the 365
        {"2023-05-16T23:59:59Z", 0, -1},
        {"2023-05-16T15:00:00Z", 9 * 60, 364},
        {"2024-05-16T00:00:00Z", 0, -1}, // a clock set forward: tomorrow is shown nowhere
    };
    for (const Case& c : cases) {
        const ProgressFigures figures = Figures(store, Log({{c.time, "A", 3}}), c.nZoneMinutes);
        EXPECT_EQ(DaysBack(figures), c.nDaysBack) << c.time << " at " << c.nZoneMinutes << " min";
        // An answer dated after now is left out of the schedule too.
        EXPECT_EQ(figures.HasAnswers(), Utc(c.time) <= kNow) << c.time;
    }

    // One answer just before local midnight and one just after, in a row:
    // two days, right and wrong kept apart.
    const ProgressFigures figures =
        Figures(store, Log({{"2024-05-14T14:59:59Z", "A", 3}, {"2024-05-14T15:00:00Z", "A", 1}}), 9 * 60);
    const std::vector<DayAnswers> vecDays = figures.AnswersPerDay(30);
    ASSERT_EQ(vecDays.size(), 30u);
    EXPECT_EQ(vecDays.back().nDay, Day("2024-05-15"));
    EXPECT_EQ(vecDays.front().nDay, Day("2024-04-16"));
    EXPECT_EQ(vecDays[28].nRight, 1);
    EXPECT_EQ(vecDays[28].nWrong, 0);
    EXPECT_EQ(vecDays[29].nRight, 0);
    EXPECT_EQ(vecDays[29].nWrong, 1);
    EXPECT_EQ(figures.AnswersPerDay(90).size(), 90u);
}

TEST(ProgressFiguresTest, WeeksRunFromMondayInLocalTime)
{
    const GrammarStore store = Store({{"A", 1}, {"B", 1}});
    // Reviews (each word first answered in January): Sunday 12 May 23:30 in
    // UTC is Monday 08:30 in Tokyo; the other two fall on Monday 13 May and
    // on Sunday 21 April everywhere.
    const std::string log = Log({{"2024-01-10T12:00:00Z", "A", 3},
                                 {"2024-01-10T12:00:00Z", "B", 3},
                                 {"2024-04-21T12:00:00Z", "B", 3},
                                 {"2024-05-12T23:30:00Z", "A", 1},
                                 {"2024-05-13T12:00:00Z", "B", 3}});
    struct Case
    {
        int nZoneMinutes;
        std::vector<int> vecRight, vecAnswers; // the last four weeks
    };
    const Case cases[] = {
        {0, {0, 0, 0, 1}, {0, 0, 1, 1}},
        {9 * 60, {0, 0, 0, 1}, {0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        const ProgressFigures figures = Figures(store, log, c.nZoneMinutes);
        const std::vector<WeekKept> vecWeeks = figures.KeptPerWeek(30);
        ASSERT_EQ(vecWeeks.size(), 4u);
        EXPECT_EQ(vecWeeks.back().nMonday, Day("2024-05-13"));
        EXPECT_EQ(vecWeeks.front().nMonday, Day("2024-04-22")); // 21 April lies before the four weeks
        for (std::size_t w = 0; w < 4; ++w) {
            EXPECT_EQ(vecWeeks[w].nRight, c.vecRight[w]) << "week " << w << " at " << c.nZoneMinutes;
            EXPECT_EQ(vecWeeks[w].nAnswers, c.vecAnswers[w]) << "week " << w << " at " << c.nZoneMinutes;
        }
    }

    // 12 and 52 weeks for the longer spans, every one within the span.
    const ProgressFigures figures = Figures(store, log);
    EXPECT_EQ(figures.KeptPerWeek(90).size(), 12u);
    const std::vector<WeekKept> vecYear = figures.KeptPerWeek(365);
    ASSERT_EQ(vecYear.size(), 52u);
    EXPECT_GE(vecYear.front().nMonday, figures.AnswersPerDay(365).front().nDay);
    EXPECT_EQ(vecYear[vecYear.size() - 5].nAnswers, 1); // the week of 15 April
    int nAll = 0;
    for (const WeekKept& week : vecYear)
        nAll += week.nAnswers;
    EXPECT_EQ(nAll, 3);

    // On a Monday the current week is that day alone.
    const ProgressFigures monday = Figures(store, log, 0, kLevelBoth, Renames(), Utc("2024-05-13T20:00:00Z"));
    EXPECT_EQ(monday.KeptPerWeek(30).back().nMonday, Day("2024-05-13"));
    EXPECT_EQ(monday.KeptPerWeek(30).back().nAnswers, 1);
}

TEST(ProgressFiguresTest, AnEmptyMissingOrUnknownLogHasNoAnswers)
{
    const GrammarStore store = Store({{"A", 1, 2}, {"B", 2}, {"C", 1}});
    Renames renames;
    renames.Set(u"Old", u"Gone"); // a rename to a word the file lacks
    const Schedule schedule(store, Fsrs());
    const ProgressSources sources{store, schedule, renames, kLevelBoth, {kNow, DateOf}};
    const std::vector<ProgressFigures> vecFigures = {
        ProgressFigures::ReadText("", sources),
        ProgressFigures::ReadText(Log({}), sources),
        ProgressFigures::Read(std::filesystem::path(ZK_FIXTURES_DIR) / "no-such.reviews.tsv", sources),
        Figures(store, Log({{"2024-05-15T08:00:00Z", "X", 3}, {"2024-05-15T08:00:05Z", "Old", 1}}), 0,
                kLevelBoth, renames),
    };
    for (const ProgressFigures& figures : vecFigures) {
        EXPECT_FALSE(figures.HasAnswers());
        for (const DayAnswers& day : figures.AnswersPerDay(365))
            EXPECT_EQ(day.nRight + day.nWrong, 0);
        EXPECT_EQ(figures.AnswersSummary(30), "Last 30 days: no answers.");
        EXPECT_EQ(
            figures.KeptSummary(30),
            "Kept: no reviews over the last 4 weeks, target 90%. Kept counts the first answer of a day to a "
            "pattern last answered on an earlier day.");
        EXPECT_EQ(figures.DueSummary(), "Due in the next 30 days: 0 reviews, 0 today.");
        EXPECT_EQ(figures.LevelsSummary(),
                  "Level 1: 2 new, 0 young, 0 mature. Level 2: 1 new, 0 young, 0 mature.");
        // The misses are the log's: the grammar file's count alone lists nothing.
        EXPECT_TRUE(figures.MostMissed().empty());
    }
    EXPECT_EQ(vecFigures[2].LogStatus(), ReviewLogStatus::Missing);
}

TEST(ProgressFiguresTest, TheLevelFilterAndRenamesDecideWhichAnswersCount)
{
    // "S" stands at both levels; "Old" was renamed "B".
    const GrammarStore store = Store({{"A", 1}, {"B", 2}, {"S", 1}, {"S", 2}, {"T", 3}});
    Renames renames;
    renames.Set(u"Old", u"B");
    const std::string log = Log({{"2024-05-15T08:00:00Z", "A", 3},
                                 {"2024-05-15T08:00:05Z", "Old", 1},
                                 {"2024-05-15T08:00:10Z", "S", 3},
                                 {"2024-05-15T08:00:15Z", "T", 4},
                                 {"2024-05-15T08:00:20Z", "Z", 3}});
    struct Case
    {
        LevelFilter nFilter;
        int nRight, nWrong;
        std::string strLevels;
    };
    const Case cases[] = {
        {kLevelBoth, 3, 1,
         "Level 1: 0 new, 2 young, 0 mature. Level 2: 0 new, 2 young, 0 mature. Level 3: 0 new, 1 young, 0 "
         "mature."},
        {kLevelOne, 2, 0, "Level 1: 0 new, 2 young, 0 mature."},
        {kLevelTwo, 1, 1, "Level 2: 0 new, 2 young, 0 mature."},
    };
    for (const Case& c : cases) {
        const ProgressFigures figures = Figures(store, log, 0, c.nFilter, renames);
        const DayAnswers today = figures.AnswersPerDay(30).back();
        EXPECT_EQ(today.nRight, c.nRight) << c.nFilter;
        EXPECT_EQ(today.nWrong, c.nWrong) << c.nFilter;
        EXPECT_EQ(figures.LevelsSummary(), c.strLevels);
    }
}

TEST(ProgressFiguresTest, DueAheadPutsOverdueReviewsTodayAndCountsEachWordOnce)
{
    // Again is due a day later, Good three days and Easy eight (the
    // scheduler's first intervals); "S" has two entries but one card.
    const GrammarStore store = Store({{"A", 1}, {"B", 1}, {"C", 1}, {"S", 1}, {"S", 2}, {"N", 1}, {"L", 1}});
    // "L" answered Easy at each due time until its next review lies beyond the 30 days.
    std::string log = Log({});
    Schedule probe(store, Fsrs());
    for (sys_seconds at = Utc("2024-01-01T09:00:00Z"); probe.Card(6).nDueDay <= Day("2024-05-15") + 30;
         at = DueTime(probe.Card(6))) {
        ASSERT_LE(at, kNow);
        log += FormatUtcTime(at) + "\tL\t4\t\n";
        probe.ReplayLogText(log, Renames());
    }
    for (const Answer& a : std::vector<Answer>{{"2024-05-01T09:00:00Z", "A", 1}, // due 2 May: overdue
                                               {"2024-05-15T09:00:00Z", "B", 3}, // due 17 May
                                               {"2024-05-14T22:00:00Z", "C", 4}, // due 22 May 22:00 UTC
                                               {"2024-05-15T10:00:00Z", "S", 1}}) // due 16 May
        log += std::string(a.time) + "\t" + a.word + "\t" + std::to_string(a.nGrade) + "\t\n";

    struct Case
    {
        int nZoneMinutes;
        int nDayOfC; // days ahead
    };
    for (const Case& c : {Case{0, 7}, Case{9 * 60, 8}, Case{-5 * 60, 7}}) {
        const ProgressFigures figures = Figures(store, log, c.nZoneMinutes);
        std::vector<int> vecExpected(30, 0);
        vecExpected[0] = 1; // A
        vecExpected[2] = 1; // B
        vecExpected[c.nDayOfC] += 1; // C
        vecExpected[1] += 1; // S
        EXPECT_EQ(figures.DueAhead(), vecExpected) << c.nZoneMinutes;
        EXPECT_EQ(figures.DueSummary(), "Due in the next 30 days: 4 reviews, 1 today.");
    }
    EXPECT_EQ(Figures(store, log, 0, kLevelTwo).DueSummary(), "Due in the next 30 days: 1 review, 0 today.");
}

TEST(ProgressFiguresTest, PatternsAreNewYoungOrMatureByStability)
{
    const GrammarStore store = Store({{"N", 1}, {"Y", 1}, {"M", 1}, {"W", 2}});
    // "M" answered Easy at each due time until its stability passes 21 days.
    std::string log = Log({{"2024-05-10T09:00:00Z", "Y", 3}, {"2024-05-11T09:00:00Z", "W", 1}});
    Schedule probe(store, Fsrs());
    for (sys_seconds at = Utc("2024-01-01T09:00:00Z"); probe.Card(2).dStability < 21;) {
        log += FormatUtcTime(at) + "\tM\t4\t\n";
        probe.ReplayLogText(log, Renames());
        at = DueTime(probe.Card(2));
    }
    ASSERT_LT(probe.Card(1).dStability, 21);
    const ProgressFigures figures = Figures(store, log);
    ASSERT_EQ(figures.Levels().size(), 2u);
    EXPECT_EQ(figures.Levels()[0].nLevel, 1);
    EXPECT_EQ(figures.Levels()[0].nNew, 1);
    EXPECT_EQ(figures.Levels()[0].nYoung, 1);
    EXPECT_EQ(figures.Levels()[0].nMature, 1);
    EXPECT_EQ(figures.LevelsSummary(),
              "Level 1: 1 new, 1 young, 1 mature. Level 2: 0 new, 1 young, 0 mature.");
}

TEST(ProgressFiguresTest, MostMissedRanksTheLogsMissesAndShowsTheFilesCounts)
{
    // A fresh or merged file: C has no count of its own, yet the log misses it.
    std::vector<Entry> entries = {{"A", 1, 3}, {"B", 2, 9}, {"C", 1, 0},
                                  {"D", 1, 3}, {"E", 1, 5}, {"A", 2, 1}};
    const char* words[] = {"F", "G", "H", "I", "J", "K", "L", "M"};
    for (const char* word : words)
        entries.push_back({word, 1, 1});
    const GrammarStore store = Store(entries);
    Renames renames;
    renames.Set(u"OldD", u"D");
    // Out of time order: the latest answer counts as the last. One of A's
    // three misses is taken back.
    std::string log = Log({{"2024-05-14T08:00:00Z", "A", 1},
                           {"2024-05-12T08:00:00Z", "A", 1},
                           {"2024-05-12T08:10:00Z", "A", 1},
                           {"2024-05-13T08:00:00Z", "OldD", 1},
                           {"2024-05-13T08:00:00Z", "B", 1},
                           {"2024-05-13T08:01:00Z", "B", 1},
                           {"2024-05-13T08:02:00Z", "B", 1},
                           {"2024-05-13T08:03:00Z", "C", 1},
                           {"2024-05-13T08:04:00Z", "C", 1},
                           {"2024-05-13T08:05:00Z", "E", 3}});
    for (const char* word : words)
        log += "2024-05-13T09:00:00Z\t" + std::string(word) + "\t1\t\n";
    log += "2024-05-14T09:00:00Z\tA\t3\t\t\t2024-05-12T08:10:00Z\n";
    const ProgressFigures figures = Figures(store, log, 0, kLevelBoth, renames);
    const std::vector<MissedPattern>& vecMissed = figures.MostMissed();
    ASSERT_EQ(vecMissed.size(), 10u);
    const unsigned expected[] = {1, 0, 2, 3, 6, 7, 8, 9, 10, 11};
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_EQ(vecMissed[k].nPosition, expected[k]) << k;
    EXPECT_EQ(vecMissed[0].strWord, u"B");
    EXPECT_EQ(vecMissed[0].nLevel, 2);
    EXPECT_EQ(vecMissed[0].nLogMisses, 3);
    EXPECT_EQ(vecMissed[0].nMisses, 9); // the file's count, for the list's column
    EXPECT_EQ(vecMissed[1].nLogMisses, 2);
    EXPECT_EQ(vecMissed[1].nMisses, 3);
    EXPECT_EQ(vecMissed[1].lastAnswer, Utc("2024-05-14T08:00:00Z"));
    EXPECT_EQ(vecMissed[2].nMisses, 0);
    EXPECT_EQ(vecMissed[3].lastAnswer, Utc("2024-05-13T08:00:00Z"));

    // Level 2 alone: A's word at its level-2 entry.
    const ProgressFigures level2 = Figures(store, log, 0, kLevelTwo, renames);
    ASSERT_EQ(level2.MostMissed().size(), 2u);
    EXPECT_EQ(level2.MostMissed()[0].nPosition, 1u);
    EXPECT_EQ(level2.MostMissed()[1].nPosition, 5u);
    EXPECT_EQ(level2.MostMissed()[1].nLogMisses, 2);
}

TEST(ProgressFiguresTest, KeptIsTheShareRightOfEachDaysFirstAnswerToAPatternAnsweredBefore)
{
    const GrammarStore store = Store({{"A", 1}, {"B", 1}, {"C", 1}});
    // Counted: A on the 14th (a miss, taken back) and on the 15th (right),
    // B on the 15th (wrong), C on the 15th after an answer in 2023. Not
    // counted: first answers ever, and a day's later answers.
    const std::string log = Log({{"2023-01-01T08:00:00Z", "C", 3},
                                 {"2024-05-13T08:00:00Z", "A", 1}, // first ever
                                 {"2024-05-13T08:05:00Z", "A", 3}, // the same day
                                 {"2024-05-14T08:00:00Z", "A", 1}, // a review, taken back below
                                 {"2024-05-14T08:10:00Z", "A", 1}, // the same day
                                 {"2024-05-14T09:00:00Z", "B", 3}, // first ever
                                 {"2024-05-15T08:00:00Z", "A", 3},
                                 {"2024-05-15T08:01:00Z", "B", 1},
                                 {"2024-05-15T08:02:00Z", "B", 1},
                                 {"2024-05-15T08:03:00Z", "C", 3}})
        + "2024-05-14T08:20:00Z\tA\t3\t\t\t2024-05-14T08:00:00Z\n";
    const ProgressFigures figures = Figures(store, log);
    const std::vector<WeekKept> vecWeeks = figures.KeptPerWeek(30);
    EXPECT_EQ(vecWeeks.back().nRight, 3);
    EXPECT_EQ(vecWeeks.back().nAnswers, 4);
    EXPECT_EQ(
        figures.KeptSummary(30),
        "Kept: 75% of 4 reviews over the last 4 weeks, target 90%. Kept counts the first answer of a day to "
        "a pattern last answered on an earlier day.");
    // Every answer is in the answers per day, the taken-back miss as right.
    const std::vector<DayAnswers> vecDays = figures.AnswersPerDay(3);
    EXPECT_EQ(vecDays[0].nRight + vecDays[0].nWrong, 2);
    EXPECT_EQ(vecDays[1].nRight, 2);
    EXPECT_EQ(vecDays[1].nWrong, 1);
    EXPECT_EQ(vecDays[2].nReviews, 3);
    EXPECT_EQ(vecDays[2].nReviewsRight, 2);
}

TEST(ProgressFiguresTest, SummariesRoundSoThatOnlyAllRightSaysAHundred)
{
    const GrammarStore store = Store({{"A", 1}});
    struct Case
    {
        int nRight, nWrong;
        const char* summary;
    };
    const Case cases[] = {
        {1, 0, "Last 30 days: 1 answer, 100% right."},    {199, 1, "Last 30 days: 200 answers, 99% right."},
        {1, 199, "Last 30 days: 200 answers, 1% right."}, {0, 2, "Last 30 days: 2 answers, 0% right."},
        {7, 1, "Last 30 days: 8 answers, 88% right."},
    };
    for (const Case& c : cases) {
        std::string log = Log({});
        for (int i = 0; i < c.nRight + c.nWrong; ++i)
            log += FormatUtcTime(Utc("2024-05-15T08:00:00Z") + seconds(i)) + "\tA\t"
                + (i < c.nRight ? "3" : "1") + "\t\n";
        const ProgressFigures figures = Figures(store, log);
        EXPECT_EQ(figures.AnswersSummary(30), c.summary);
        EXPECT_EQ(figures.AnswersSummary(365), "Last 365" + std::string(c.summary).substr(7));
    }
}

TEST(ProgressFiguresTest, TheTsvHoldsEveryChartsFiguresUnderOneHeader)
{
    const GrammarStore store = Store({{"A", 1, 4}, {"B\tC", 2, 2}});
    const std::string log = Log({{"2024-05-13T08:00:00Z", "A", 3},
                                 {"2024-05-14T08:00:00Z", "A", 1},
                                 {"2024-05-15T08:00:00Z", "A", 3}});
    const ProgressFigures figures = Figures(store, log);
    EXPECT_EQ(
        figures.KeptSummary(30),
        "Kept: 50% of 2 reviews over the last 4 weeks, target 90%. Kept counts the first answer of a day to "
        "a pattern last answered on an earlier day.");
    const std::string tsv = figures.Tsv(30);

    std::istringstream in(tsv);
    std::vector<std::string> vecLines;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
        vecLines.push_back(line);
    }
    ASSERT_FALSE(vecLines.empty());
    EXPECT_EQ(vecLines.front(), "chart\tkey\tseries\tvalue");
    const auto has = [&](const std::string& row) {
        return std::find(vecLines.begin(), vecLines.end(), row) != vecLines.end();
    };
    for (const char* row :
         {"answers\t2024-05-14\twrong\t1", "answers\t2024-05-15\tright\t1", "answers\t2024-04-16\tright\t0",
          "kept\t2024-05-13\tright\t1", "kept\t2024-05-13\treviews\t2", "kept\t2024-05-13\tshare\t0.500",
          "kept\ttarget\tshare\t0.900", "due\t2024-05-15\treviews\t0", "levels\t1\tyoung\t1",
          "levels\t2\tnew\t1", "missed\t1\tword\tA", "missed\t1\tlast\t2024-05-15T08:00:00Z",
          "missed\t1\tmisses\t4", "missed\t1\tlog misses\t1"})
        EXPECT_TRUE(has(row)) << row;
    EXPECT_EQ(std::count_if(
                  vecLines.begin(), vecLines.end(),
                  [](const std::string& line) { return line.starts_with("due\t") && line.ends_with("\t1"); }),
              1); // A's next review
    EXPECT_FALSE(has("answers\t2024-04-15\tright\t0")); // the 31st day back
    EXPECT_FALSE(has("kept\t2024-04-22\tshare\t0.000")); // no share for a week without answers
    // Days, weeks, the target, 30 due days, two levels and the one missed
    // (B C, which no log line can hold, has no misses in the log).
    EXPECT_EQ(vecLines.size(), 1u + 60 + 4 * 2 + 1 + 1 + 30 + 6 + 5);
}

} // namespace

TEST(ProgressFiguresTest, TheAnswersAppliedCountAsTheLogsLinesAnswersOutOfOrderAndTakeBacksIncluded)
{
    const GrammarStore store = Store({{"A", 1}, {"B", 2}, {"C", 1}, {"B", 1}});
    const std::string answers = Log({{"2024-05-01T09:00:00Z", "A", 3},
                                     {"2024-05-01T09:00:05Z", "B", 1},
                                     {"2024-05-03T09:00:00Z", "A", 1},
                                     {"2024-05-03T09:00:09Z", "C", 3},
                                     {"2024-05-02T21:00:00Z", "A", 3}, // out of time order: A again
                                     {"2024-05-06T09:00:00Z", "B", 3},
                                     {"2024-05-06T09:00:05Z", "A", 1}});
    const std::string back = "2024-05-06T09:01:00Z\tA\t3\t\t\t2024-05-06T09:00:00Z\n"
                             "2024-05-06T09:01:05Z\tB\t3\t\t\t2024-05-01T09:00:05Z\n";
    // Each filter and zone, and the figures of the log with one more day of
    // answers applied one by one after the replay, as a game gives them.
    for (const std::string& log : {answers, answers + back}) {
        for (LevelFilter nFilter : {kLevelBoth, kLevelOne, kLevelTwo}) {
            Figures(store, log, 9 * 60, nFilter);
            Figures(store, log, -5 * 60, nFilter);
        }
    }
    Schedule applied(store, Fsrs(), Zone(0));
    applied.ReplayLogText(answers, Renames(), kNow);
    const std::vector<Answer> more = {
        {"2024-05-10T09:00:00Z", "C", 1}, {"2024-05-10T09:00:04Z", "B", 3}, {"2024-05-11T09:00:00Z", "C", 3}};
    for (const Answer& a : more)
        ASSERT_TRUE(applied.Apply(applied.FindUtf8(a.word), Utc(a.time), static_cast<FsrsGrade>(a.nGrade)));
    const std::string whole = answers + Log(more).substr(kReviewLogHeader.size() + 1);
    for (LevelFilter nFilter : {kLevelBoth, kLevelOne, kLevelTwo}) {
        EXPECT_EQ(
            ProgressFigures::FromSchedule({store, applied, Renames(), nFilter, {kNow, DateOf}}).Tsv(365),
            Figures(store, whole, 0, nFilter).Tsv(365));
    }
}
