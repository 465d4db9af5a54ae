#include "grammar/Renames.h"
#include "review/ReviewQueue.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_seconds;

const sys_seconds t0 = ParseUtcTime("2024-05-01T00:00:00Z").value(); // 09:00 in Tokyo

// Local days of a fixed time zone, hours east of UTC.
LocalDayOf Zone(int nHours)
{
    return [nHours](sys_seconds t) {
        return static_cast<long long>(std::chrono::floor<days>(t + hours(nHours)).time_since_epoch().count());
    };
}

// Entries in file order, each with its level and its answers.
struct Entry
{
    const char* word;
    int nLevel;
    std::vector<std::pair<sys_seconds, FsrsGrade>> vecAnswers;
};

const Entry kEntries[] = {
    {"A", 1, {{t0, FsrsGrade::Good}}}, // 0: due t0+3d
    {"B", 2, {{t0, FsrsGrade::Again}}}, // 1: due t0+1d, lowest retrievability
    {"C", 1, {}}, // 2: new
    {"D", 1, {{t0 + hours(1), FsrsGrade::Good}}}, // 3: due t0+3d+1h, one day fewer elapsed at t0+4d
    {"E", 2, {}}, // 4: new
    {"F", 1, {{t0, FsrsGrade::Easy}}}, // 5: due t0+8d
    {"A", 2, {}}, // 6: A again, at level 2
    {"G", 1, {}}, // 7: new
    {"H", 3, {}}, // 8: new, in the pool of filter 0 alone
    {"I", 1, {{t0, FsrsGrade::Good}}}, // 9: A's card exactly
    {"J", 1, {{t0 - hours(2), FsrsGrade::Good}}}, // 10: A's retrievability at t0+4d, due two hours earlier
};

struct Fixture
{
    GrammarStore store;
    Schedule schedule{GrammarStore{}, Fsrs()};

    Fixture()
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
        schedule = Schedule(store, Fsrs());
        schedule.ReplayLogText(log, Renames());
    }
};

TEST(ReviewQueueTest, DueByRetrievabilityThenDueThenFileOrderAndNewUpToTheDaysQuota)
{
    const Fixture f;
    struct Case
    {
        LevelFilter nFilter;
        sys_seconds now;
        int nNewPerDay;
        int nZone;
        std::vector<unsigned> vecDue;
        std::vector<unsigned> vecNew;
    };
    const Case cases[] = {
        // Four days on: nothing was first answered today.
        {kLevelBoth, t0 + days(4), 10, 9, {1, 10, 0, 9, 3}, {2, 4, 7, 8}},
        {kLevelOne, t0 + days(4), 10, 9, {10, 0, 9, 3}, {2, 7}},
        {kLevelTwo, t0 + days(4), 10, 9, {1, 6}, {4}}, // A asked at its level-2 entry
        {kLevelBoth, t0 + days(4), 3, 9, {1, 10, 0, 9, 3}, {2, 4, 7}},
        {kLevelBoth, t0 + days(4), 0, 9, {1, 10, 0, 9, 3}, {}},
        {kLevelBoth, t0 + days(4), 150, 9, {1, 10, 0, 9, 3}, {2, 4, 7, 8}},
        {kLevelBoth, t0 + days(4), -1, 9, {1, 10, 0, 9, 3}, {}},
        // Due time <= now.
        {kLevelBoth, t0 + days(3) - hours(2), 10, 9, {1, 10}, {2, 4, 7, 8}},
        {kLevelBoth, t0 + days(1) - std::chrono::seconds(1), 10, 9, {}, {2, 4, 7, 8}},
        // The same day in Tokyo: A, B, D, F, I and J were first answered
        // today (A once for its two entries), leaving 8 - 6 new ones.
        {kLevelBoth, t0 + hours(10), 8, 9, {}, {2, 4}},
        {kLevelOne, t0 + hours(10), 8, 9, {}, {2, 7}},
        {kLevelBoth, t0 + hours(10), 6, 9, {}, {}},
        // In UTC J was answered the day before.
        {kLevelBoth, t0 + hours(10), 8, 0, {}, {2, 4, 7}},
        // A day later in Tokyo the quota is whole again.
        {kLevelBoth, t0 + hours(15), 2, 9, {}, {2, 4}},
    };
    for (const Case& c : cases) {
        const ReviewQueue queue =
            BuildReviewQueue(f.store, f.schedule, c.nFilter, c.now, c.nNewPerDay, Zone(c.nZone));
        EXPECT_EQ(queue.vecDue, c.vecDue) << "filter " << c.nFilter << " at " << FormatUtcTime(c.now);
        EXPECT_EQ(queue.vecNew, c.vecNew) << "filter " << c.nFilter << " at " << FormatUtcTime(c.now)
                                          << " new " << c.nNewPerDay << " zone " << c.nZone;
        EXPECT_EQ(DueCount(f.store, f.schedule, c.nFilter, c.now), c.vecDue.size());
    }
}

TEST(ReviewQueueTest, NextDueTimeIsTheEarliestAnsweredOneWithinTheFilter)
{
    const Fixture f;
    EXPECT_EQ(NextDueTime(f.store, f.schedule, kLevelBoth), t0 + days(1));
    EXPECT_EQ(NextDueTime(f.store, f.schedule, kLevelOne), t0 + days(3) - hours(2));
    EXPECT_EQ(NextDueTime(f.store, f.schedule, kLevelTwo), t0 + days(1));

    // Nothing answered: no next review, nothing due.
    Schedule fresh(f.store, Fsrs());
    EXPECT_EQ(NextDueTime(f.store, fresh, kLevelBoth), std::nullopt);
    EXPECT_EQ(DueCount(f.store, fresh, kLevelBoth, t0 + days(400)), 0u);
    EXPECT_EQ(NextDueTime(GrammarStore{}, Schedule(GrammarStore{}, Fsrs()), kLevelBoth), std::nullopt);
}

} // namespace
