#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

// The learner's day: the schedule counts days as the learner lives them, in
// their time zone, each day starting at an hour of their choosing (04:00 by
// default, so that a late evening's answers belong to the evening's day).
// Days are numbered as days since 1970-01-01, the number of the local date
// the day starts on.

// The learner's day of a UTC time. The program builds one on the system's
// time zone, the check tool on the system's own time-zone calls, tests on a
// table; the core only ever calls it.
using LocalDayOf = std::function<long long(std::chrono::sys_seconds)>;

inline constexpr int kDefaultDayStartHour = 4;

// The learner's day of a local wall-clock time, given as the seconds since
// 1970-01-01T00:00 of the same wall clock (the UTC time plus the zone's offset
// at that moment). An hour outside 0-23 counts as 0.
long long LearnerDayOfLocalSeconds(long long nLocalSeconds, int nDayStartHour);

// The local date a learner's day starts on.
std::chrono::year_month_day LearnerDate(long long nDay);

// Days of UTC dates turning at midnight: the days of logs made before the
// learner's day was counted, and of tests that need no zone.
long long UtcDay(std::chrono::sys_seconds time);

// A zone given as a table: from each UTC time on, an offset from UTC, the
// earliest offset holding before the first change. The tests' zones, and the
// check tool's --time-zone=+09:00.
struct ZoneOffset
{
    std::chrono::sys_seconds from{};
    int nOffsetSeconds = 0;
};
LocalDayOf ZoneTableDays(std::vector<ZoneOffset> vecOffsets, int nDayStartHour);

// The learner's day of a time, asked of a LocalDayOf once per quarter hour of
// UTC: every zone's offset and each change of it fall on a quarter hour, and
// a new day starts at a whole hour, while the system's zone is slow to ask.
// A game's answers, and the reviews it made due, share one question.
class LearnerDayCache
{
public:
    explicit LearnerDayCache(const LocalDayOf& fnLocalDay) : m_fnLocalDay(fnLocalDay) { }

    long long operator()(std::chrono::sys_seconds time)
    {
        const long long nMinute = std::chrono::floor<std::chrono::minutes>(time).time_since_epoch().count();
        const long long nQuarter = (nMinute >= 0 ? nMinute : nMinute - 14) / 15;
        if (nQuarter == m_nLastQuarter)
            return m_nLastDay;
        auto it = m_mapDays.find(nQuarter);
        if (it == m_mapDays.end())
            it = m_mapDays.emplace(nQuarter, m_fnLocalDay(time)).first;
        m_nLastQuarter = nQuarter;
        m_nLastDay = it->second;
        return m_nLastDay;
    }

private:
    const LocalDayOf& m_fnLocalDay;
    std::unordered_map<long long, long long> m_mapDays;
    long long m_nLastQuarter = std::numeric_limits<long long>::min();
    long long m_nLastDay = 0;
};
