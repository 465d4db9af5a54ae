#include "grammar/Renames.h"
#include "review/ReviewQueue.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_seconds;

const sys_seconds t0 = ParseUtcTime("2024-05-01T00:00:00Z").value(); // 09:00 in Tokyo

// The learner's days of a fixed time zone, hours east of UTC, from midnight.
LocalDayOf Zone(int nHours)
{
    return ZoneTableDays({{sys_seconds{}, nHours * 3600}}, 0);
}

// Entries in file order, each with its level and its answers.
struct Entry
{
    const char* word;
    int nLevel;
    std::vector<std::pair<sys_seconds, FsrsGrade>> vecAnswers;
};

const Entry kEntries[] = {
    {"A", 1, {{t0, FsrsGrade::Good}}}, // 0: due two days on (3 May)
    {"B", 2, {{t0, FsrsGrade::Again}}}, // 1: due a day on, lowest retrievability
    {"C", 1, {}}, // 2: new
    {"D", 1, {{t0 + hours(1), FsrsGrade::Good}}}, // 3: A's card on the same day
    {"E", 2, {}}, // 4: new
    {"F", 1, {{t0, FsrsGrade::Easy}}}, // 5: due eight days on
    {"A", 2, {}}, // 6: A again, at level 2
    {"G", 1, {}}, // 7: new
    {"H", 3, {}}, // 8: new, in the pool of filter 0 alone
    {"I", 1, {{t0, FsrsGrade::Good}}}, // 9: A's card exactly
    {"J", 1, {{t0 - hours(2), FsrsGrade::Good}}}, // 10: A's day in Tokyo, the day before in UTC
};

struct Fixture
{
    GrammarStore store;
    Schedule schedule{GrammarStore{}, Fsrs()};

    explicit Fixture(int nZone = 9)
    {
        std::string log;
        for (const Entry& e : kEntries) {
            const std::string word(e.word);
            store.push_back(GrammarRecord{static_cast<std::int32_t>(store.size() + 1),
                                          std::u16string(word.begin(), word.end()), u"例文", e.nLevel, 0});
            for (const auto& [time, grade] : e.vecAnswers)
                log += FormatUtcTime(time) + "\t" + e.word + "\t" + std::to_string(static_cast<int>(grade))
                    + "\t\n";
        }
        store.push_back(store.back());
        schedule = Schedule(store, Fsrs(), Zone(nZone));
        schedule.ReplayLogText(log, Renames());
    }
};

TEST(ReviewQueueTest, DueByRetrievabilityThenDueThenFileOrderAndNewUpToTheDaysQuota)
{
    const Fixture tokyo(9), utc(0);
    struct Case
    {
        LevelFilter nFilter;
        sys_seconds now;
        int nNewPerDay;
        int nZone;
        std::vector<unsigned> vecDue;
        std::vector<unsigned> vecNew;
    };
    const std::vector<unsigned> vecAllDue = {1, 0, 3, 9, 10};
    const Case cases[] = {
        // Four days on: nothing was first answered today.
        {kLevelBoth, t0 + days(4), 10, 9, vecAllDue, {2, 4, 7, 8}},
        {kLevelOne, t0 + days(4), 10, 9, {0, 3, 9, 10}, {2, 7}},
        {kLevelTwo, t0 + days(4), 10, 9, {1, 6}, {4}}, // A asked at its level-2 entry
        {kLevelBoth, t0 + days(4), 3, 9, vecAllDue, {2, 4, 7}},
        {kLevelBoth, t0 + days(4), 0, 9, vecAllDue, {}},
        {kLevelBoth, t0 + days(4), 150, 9, vecAllDue, {2, 4, 7, 8}},
        {kLevelBoth, t0 + days(4), -1, 9, vecAllDue, {}},
        // Due on or before today: from midnight in Tokyo on 3 May, whatever
        // the hour of the answers.
        {kLevelBoth, t0 + days(2) - hours(9), 10, 9, vecAllDue, {2, 4, 7, 8}},
        {kLevelBoth, t0 + days(2) - hours(9) - std::chrono::seconds(1), 10, 9, {1}, {2, 4, 7, 8}},
        // In UTC J was answered on 30 April, and is due with B on 2 May.
        {kLevelBoth, t0 + days(2) - std::chrono::seconds(1), 10, 0, {1, 10}, {2, 4, 7, 8}},
        // The same day in Tokyo: A, B, D, F, I and J were first answered
        // today (A once for its two entries), leaving 8 - 6 new ones.
        {kLevelBoth, t0 + hours(10), 8, 9, {}, {2, 4}},
        {kLevelOne, t0 + hours(10), 8, 9, {}, {2, 7}},
        {kLevelBoth, t0 + hours(10), 6, 9, {}, {}},
        // In UTC J was answered the day before.
        {kLevelBoth, t0 + hours(10), 8, 0, {}, {2, 4, 7}},
        // A day later in Tokyo the quota is whole again, and B is due.
        {kLevelBoth, t0 + hours(15), 2, 9, {1}, {2, 4}},
    };
    for (const Case& c : cases) {
        const Fixture& f = c.nZone == 9 ? tokyo : utc;
        const ReviewQueue queue = BuildReviewQueue(f.store, f.schedule, c.nFilter, c.now, c.nNewPerDay);
        EXPECT_EQ(queue.vecDue, c.vecDue) << "filter " << c.nFilter << " at " << FormatUtcTime(c.now);
        EXPECT_EQ(queue.vecNew, c.vecNew) << "filter " << c.nFilter << " at " << FormatUtcTime(c.now)
                                          << " new " << c.nNewPerDay << " zone " << c.nZone;
        EXPECT_EQ(DueCount(f.store, f.schedule, c.nFilter, c.now), c.vecDue.size());
        const ReviewQueueCounts counts =
            CountReviewQueue(f.store, f.schedule, c.nFilter, c.now, c.nNewPerDay);
        EXPECT_EQ(counts.nDue, c.vecDue.size());
        EXPECT_EQ(counts.nNew, c.vecNew.size());
    }
}

TEST(ReviewQueueTest, NextDueDayIsTheEarliestAnsweredOneWithinTheFilter)
{
    const Fixture f;
    const long long nDay = f.schedule.Day(t0);
    EXPECT_EQ(NextDueDay(f.store, f.schedule, kLevelBoth), nDay + 1);
    EXPECT_EQ(NextDueDay(f.store, f.schedule, kLevelOne), nDay + 2);
    EXPECT_EQ(NextDueDay(f.store, f.schedule, kLevelTwo), nDay + 1);

    // Nothing answered: no next review, nothing due.
    Schedule fresh(f.store, Fsrs());
    EXPECT_EQ(NextDueDay(f.store, fresh, kLevelBoth), std::nullopt);
    EXPECT_EQ(DueCount(f.store, fresh, kLevelBoth, t0 + days(400)), 0u);
    EXPECT_EQ(NextDueDay(GrammarStore{}, Schedule(GrammarStore{}, Fsrs()), kLevelBoth), std::nullopt);
}

} // namespace

TEST(ReviewQueueTest, TheDueComeInTheOrderOfTheirRetrievabilityOverAnyHistory)
{
    // 300 words answered at random over a year, and 40 answered once at one
    // moment (all equal): the queue's order is that of the chance of recall
    // the schedule gives, then the due day, then the file.
    constexpr unsigned kWords = 340;
    GrammarStore store;
    for (unsigned i = 0; i < kWords; ++i) {
        const std::string word = "w" + std::to_string(i);
        store.push_back(GrammarRecord{static_cast<std::int32_t>(i + 1),
                                      std::u16string(word.begin(), word.end()), u"例文", 1, 0});
    }
    store.push_back(store.back());
    std::mt19937 random(11);
    std::string log;
    sys_seconds time = t0;
    for (int i = 0; i < 3000; ++i) {
        time += std::chrono::minutes(random() % 400);
        log += FormatUtcTime(time) + "\tw" + std::to_string(random() % 300) + "\t"
            + (random() % 4 ? "3" : "1") + "\t\n";
        if (i == 1500) {
            for (unsigned w = 300; w < kWords; ++w)
                log += FormatUtcTime(time) + "\tw" + std::to_string(w) + "\t3\t\n";
        }
    }
    Schedule schedule(store, Fsrs(), Zone(9));
    schedule.ReplayLogText(log, Renames());
    for (const sys_seconds now : {time, time + days(20), time + days(400)}) {
        const long long nToday = schedule.Day(now);
        std::vector<unsigned> vecExpected;
        for (unsigned i = 0; i < kWords; ++i) {
            if (schedule.IsDue(i, nToday))
                vecExpected.push_back(i);
        }
        std::stable_sort(vecExpected.begin(), vecExpected.end(), [&](unsigned a, unsigned b) {
            const double ra = schedule.Retrievability(a, now), rb = schedule.Retrievability(b, now);
            if (ra != rb)
                return ra < rb;
            return schedule.Card(a).nDueDay < schedule.Card(b).nDueDay;
        });
        ASSERT_GT(vecExpected.size(), 10u);
        EXPECT_EQ(BuildReviewQueue(store, schedule, kLevelBoth, now, 10).vecDue, vecExpected);
    }
}
