/*
 * Turns times into learner's day numbers and back into dates: a zone table supplies the offset in
 * force at a UTC time, and the local seconds are moved back by the starting hour before being cut
 * into whole days.
 */
#include "LearnerDay.h"

#include <algorithm>

using namespace std::chrono;

long long LearnerDayOfLocalSeconds(long long nLocalSeconds, int nDayStartHour)
{
    const long long nStart = nDayStartHour >= 0 && nDayStartHour <= 23 ? nDayStartHour * 3600LL : 0;
    // With a start hour of 4, 03:59 local on day 1 is 100740 - 14400 = 86340 seconds, still day 0.
    const long long n = nLocalSeconds - nStart;
    // Floor division: days before 1970 count down from -1.
    return n >= 0 ? n / 86400 : -((-n + 86399) / 86400);
}

year_month_day LearnerDate(long long nDay)
{
    return year_month_day(sys_days(days(nDay)));
}

long long UtcDay(sys_seconds time)
{
    return floor<days>(time).time_since_epoch().count();
}

LocalDayOf ZoneTableDays(std::vector<ZoneOffset> vecOffsets, int nDayStartHour)
{
    std::sort(vecOffsets.begin(), vecOffsets.end(),
              [](const ZoneOffset& a, const ZoneOffset& b) { return a.from < b.from; });
    return [vecOffsets = std::move(vecOffsets), nDayStartHour](sys_seconds time) {
        int nOffset = vecOffsets.empty() ? 0 : vecOffsets.front().nOffsetSeconds;
        // Finds the first change strictly later than the time, so a change at exactly that second
        // already holds.
        const auto after = std::upper_bound(vecOffsets.begin(), vecOffsets.end(), time,
                                            [](sys_seconds t, const ZoneOffset& z) { return t < z.from; });
        if (after != vecOffsets.begin())
            nOffset = std::prev(after)->nOffsetSeconds;
        return LearnerDayOfLocalSeconds(time.time_since_epoch().count() + nOffset, nDayStartHour);
    };
}
