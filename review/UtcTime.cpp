/*
 * Formats dates and UTC times with zero-padded fields, so that for years 0 to 9999 the order of
 * the texts is the order of the times.
 */
#include "UtcTime.h"

#include <cstdio>

using namespace std::chrono;

std::string FormatDate(year_month_day date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string FormatUtcTime(sys_seconds time)
{
    // Rounding down keeps the clock part non-negative before 1970: -1 second gives
    // 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}
