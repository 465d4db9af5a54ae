#include "ReviewQueue.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

namespace {

// A pattern due, with what orders it.
struct Due
{
    double dForgotten; // days since the last answer per day of stability
    long long nDueDay;
    unsigned nPosition;
    std::uint32_t nKey; // dForgotten's order, in fewer bits (below)
};

// Lowest retrievability first, then earlier due, then file order.
bool Before(const Due& a, const Due& b)
{
    if (a.dForgotten != b.dForgotten)
        return a.dForgotten > b.dForgotten;
    if (a.nDueDay != b.nDueDay)
        return a.nDueDay < b.nDueDay;
    return a.nPosition < b.nPosition;
}

// A float's bits order non-negative values as the values do, and rounding to
// a float keeps the order of doubles (two may become equal): the key places
// a pattern in a bucket of its neighbours, and only a bucket's few are
// compared.
std::uint32_t OrderKey(double dForgotten)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(dForgotten));
}

// The due patterns' positions in the queue's order: spread over about as
// many buckets as there are patterns by their keys, highest first, then each
// bucket sorted. Nearly all of a file's patterns may be due, and a
// comparison sort of them cost several times the Study menu's count.
std::vector<unsigned> OrderDue(std::vector<Due>& vecDue, std::uint32_t nMinKey, std::uint32_t nMaxKey)
{
    const std::size_t n = vecDue.size();
    int nShift = 0;
    while (((nMaxKey - nMinKey) >> nShift) >= std::max<std::size_t>(n, 1))
        ++nShift;
    const auto bucket = [&](const Due& due) { return (nMaxKey - due.nKey) >> nShift; };
    // Each bucket's start, then (as the patterns are placed) its end.
    std::vector<unsigned> vecAt((n == 0 ? 0 : ((nMaxKey - nMinKey) >> nShift)) + 2, 0);
    for (const Due& due : vecDue)
        ++vecAt[bucket(due) + 1];
    for (std::size_t b = 1; b < vecAt.size(); ++b)
        vecAt[b] += vecAt[b - 1];
    const std::unique_ptr<Due[]> ordered(new Due[n]);
    for (const Due& due : vecDue)
        ordered[vecAt[bucket(due)]++] = due;
    std::vector<unsigned> vecPositions(n);
    for (std::size_t b = 0, from = 0; from < n; from = vecAt[b++]) {
        if (vecAt[b] - from > 1)
            std::sort(ordered.get() + from, ordered.get() + vecAt[b], Before);
        for (std::size_t i = from; i < vecAt[b]; ++i)
            vecPositions[i] = ordered[i].nPosition;
    }
    return vecPositions;
}

// The day's new patterns still to come: the first answers given today, each
// word once, in every level, counted.
std::size_t NewAllowed(const Schedule& schedule, long long nToday, int nNewPerDay)
{
    return static_cast<std::size_t>(
        std::max(0LL, std::clamp(nNewPerDay, 0, 100) - schedule.FirstAnswersOn(nToday)));
}

} // namespace

ReviewQueue BuildReviewQueue(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                             std::chrono::sys_seconds now, int nNewPerDay)
{
    // Recall falls as the days since the last answer grow against the
    // stability, so that the order of lowest retrievability is that of the
    // highest ratio of the two: the forgetting curve is not computed for
    // every pattern due.
    const long long nToday = schedule.Day(now);
    const std::size_t nAllowed = NewAllowed(schedule, nToday, nNewPerDay);

    std::vector<Due> vecDue;
    vecDue.reserve(std::min<std::size_t>(EntryCount(store), 4096)); // a file's patterns, not a large one's
    std::uint32_t nMinKey = UINT32_MAX, nMaxKey = 0;
    ReviewQueue queue;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (schedule.IsNew(i)) {
            if (queue.vecNew.size() < nAllowed)
                queue.vecNew.push_back(i);
        } else if (schedule.IsDue(i, nToday)) {
            const FsrsCard& card = schedule.Card(i);
            const long long nElapsed = std::max(0LL, nToday - card.nLastDay);
            const double dForgotten = static_cast<double>(nElapsed) / card.dStability;
            const std::uint32_t nKey = OrderKey(dForgotten);
            nMinKey = std::min(nMinKey, nKey);
            nMaxKey = std::max(nMaxKey, nKey);
            vecDue.push_back({dForgotten, card.nDueDay, i, nKey});
        }
    });
    queue.vecDue = OrderDue(vecDue, nMinKey, nMaxKey);
    return queue;
}

ReviewQueueCounts CountReviewQueue(const GrammarStore& store, const Schedule& schedule,
                                   LevelFilter nLevelFilter, std::chrono::sys_seconds now, int nNewPerDay)
{
    const long long nToday = schedule.Day(now);
    const std::size_t nAllowed = NewAllowed(schedule, nToday, nNewPerDay);
    ReviewQueueCounts counts;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (schedule.IsNew(i))
            counts.nNew += counts.nNew < nAllowed;
        else
            counts.nDue += schedule.Card(i).nDueDay <= nToday;
    });
    return counts;
}

std::size_t DueCount(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                     std::chrono::sys_seconds now)
{
    const long long nToday = schedule.Day(now);
    std::size_t nDue = 0;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) { nDue += schedule.IsDue(i, nToday); });
    return nDue;
}

std::optional<long long> NextDueDay(const GrammarStore& store, const Schedule& schedule,
                                    LevelFilter nLevelFilter)
{
    std::optional<long long> next;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (!schedule.IsNew(i) && (!next || schedule.Card(i).nDueDay < *next))
            next = schedule.Card(i).nDueDay;
    });
    return next;
}
