#pragma once

#include "Schedule.h"
#include "grammar/GrammarStore.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Which patterns a review asks, and in which order: the due ones the learner
// is likeliest to have forgotten first, then a few new ones a day.

struct ReviewQueue
{
    // Entry positions, each word once, within the level filter's pool.
    std::vector<unsigned> vecDue; // lowest retrievability at now first, then earlier due, then file order
    std::vector<unsigned> vecNew; // never answered, in file order
};

// Due means due on or before the learner's day of `now`, in the schedule's
// days. The day's new patterns: at most nNewPerDay (0-100) first answers per
// learner's day, those already given today (in any level, in a review or a
// game) counted.
ReviewQueue BuildReviewQueue(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                             std::chrono::sys_seconds now, int nNewPerDay);

// What the Study menu shows of the review: as many due and new patterns as
// BuildReviewQueue would give, without putting them in order.
struct ReviewQueueCounts
{
    std::size_t nDue = 0;
    std::size_t nNew = 0;
};
ReviewQueueCounts CountReviewQueue(const GrammarStore& store, const Schedule& schedule,
                                   LevelFilter nLevelFilter, std::chrono::sys_seconds now, int nNewPerDay);

// Patterns due at `now` within the filter; patterns never answered are not
// counted.
std::size_t DueCount(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                     std::chrono::sys_seconds now);

// The earliest learner's day an answered pattern within the filter is due
// on, for "Nothing to review. The next review is due ..."; nullopt when none
// was answered.
std::optional<long long> NextDueDay(const GrammarStore& store, const Schedule& schedule,
                                    LevelFilter nLevelFilter);

// Calls fn(position) for each entry within the filter whose word has not
// come up at an earlier entry within it.
template <typename Fn>
void ForEachPoolWord(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter, Fn&& fn)
{
    std::vector<bool> vecSeen(schedule.size(), false);
    const std::size_t n = std::min(EntryCount(store), schedule.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsInPool(store[i], nLevelFilter))
            continue;
        const std::size_t nWord = schedule.WordEntry(i);
        if (vecSeen[nWord])
            continue;
        vecSeen[nWord] = true;
        fn(static_cast<unsigned>(i));
    }
}
