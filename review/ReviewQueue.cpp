#include "ReviewQueue.h"

#include <algorithm>

ReviewQueue BuildReviewQueue(const GrammarStore& store, const Schedule& schedule, LevelFilter nLevelFilter,
                             std::chrono::sys_seconds now, int nNewPerDay)
{
    // Recall falls as the days since the last answer grow against the
    // stability, so that the order of lowest retrievability is that of the
    // highest ratio of the two: the forgetting curve is not computed for
    // every pattern due.
    struct Due
    {
        double dForgotten; // days since the last answer per day of stability
        long long nDueDay;
        unsigned nPosition;
    };
    const long long nToday = schedule.Day(now);
    // First answers given today, each word once, in every level: the
    // schedule keeps the day of each, so no time is asked its day here.
    long long nFirstToday = 0;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        if (schedule.WordEntry(i) == i && schedule.FirstDay(i) == nToday)
            ++nFirstToday;
    }
    const auto nAllowed =
        static_cast<std::size_t>(std::max(0LL, std::clamp(nNewPerDay, 0, 100) - nFirstToday));

    std::vector<Due> vecDue;
    ReviewQueue queue;
    ForEachPoolWord(store, schedule, nLevelFilter, [&](unsigned i) {
        if (schedule.IsNew(i)) {
            if (queue.vecNew.size() < nAllowed)
                queue.vecNew.push_back(i);
        } else if (schedule.IsDue(i, nToday)) {
            const FsrsCard& card = schedule.Card(i);
            const long long nElapsed = std::max(0LL, nToday - card.nLastDay);
            vecDue.push_back({static_cast<double>(nElapsed) / card.dStability, card.nDueDay, i});
        }
    });
    std::sort(vecDue.begin(), vecDue.end(), [](const Due& a, const Due& b) {
        if (a.dForgotten != b.dForgotten)
            return a.dForgotten > b.dForgotten;
        if (a.nDueDay != b.nDueDay)
            return a.nDueDay < b.nDueDay;
        return a.nPosition < b.nPosition;
    });
    queue.vecDue.reserve(vecDue.size());
    for (const Due& due : vecDue)
        queue.vecDue.push_back(due.nPosition);
    return queue;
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
