#include "ReviewQueue.h"

#include <algorithm>

ReviewQueue BuildReviewQueue(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                             std::chrono::sys_seconds now, int nNewPerDay, const LocalDayOf& localDay)
{
    struct Due
    {
        double dRetrievability;
        std::chrono::sys_seconds due;
        unsigned nPosition;
    };
    std::vector<Due> vecDue;
    ReviewQueue queue;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (schedule.IsNew(i))
            queue.vecNew.push_back(i);
        else if (schedule.Card(i).due <= now)
            vecDue.push_back({schedule.Retrievability(i, now), schedule.Card(i).due, i});
    });
    std::sort(vecDue.begin(), vecDue.end(), [](const Due& a, const Due& b) {
        if (a.dRetrievability != b.dRetrievability)
            return a.dRetrievability < b.dRetrievability;
        if (a.due != b.due)
            return a.due < b.due;
        return a.nPosition < b.nPosition;
    });
    for (const Due& due : vecDue)
        queue.vecDue.push_back(due.nPosition);

    // First answers given today, each word once, in every level.
    const long long nToday = localDay(now);
    long long nFirstToday = 0;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        if (schedule.WordEntry(i) == i && schedule.FirstReview(i)
            && localDay(*schedule.FirstReview(i)) == nToday)
            ++nFirstToday;
    }
    const long long nAllowed = std::max(0LL, std::clamp(nNewPerDay, 0, 100) - nFirstToday);
    if (queue.vecNew.size() > static_cast<std::size_t>(nAllowed))
        queue.vecNew.resize(static_cast<std::size_t>(nAllowed));
    return queue;
}

std::size_t DueCount(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                     std::chrono::sys_seconds now)
{
    std::size_t nDue = 0;
    ForEachPoolWord(store, schedule, nLevelFilter,
                    [&](unsigned i) { nDue += !schedule.IsNew(i) && schedule.Card(i).due <= now; });
    return nDue;
}

std::optional<std::chrono::sys_seconds> NextDueTime(const GrammarStore& store, const Schedule& schedule,
                                                    LevelFilter nLevelFilter)
{
    std::optional<std::chrono::sys_seconds> next;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (!schedule.IsNew(i) && (!next || schedule.Card(i).due < *next))
            next = schedule.Card(i).due;
    });
    return next;
}
