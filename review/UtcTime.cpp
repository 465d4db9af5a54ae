#include "UtcTime.h"

#include <cstdio>

using namespace std::chrono;

std::string FormatUtcTime(sys_seconds time)
{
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

namespace {

// The number `count` digits at `at` make; `bad` gets a bit for a non-digit.
inline unsigned Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& bad)
{
    unsigned n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        bad |= digit > 9;
        n = n * 10 + digit;
    }
    return n;
}

} // namespace

std::optional<sys_seconds> ParseUtcTime(std::string_view text)
{
    // Every line of a log starts with one: the digits are read at their
    // places, and a wrong byte anywhere fails the whole.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned bad = 0;
    const unsigned nYear = Digits(text, 0, 4, bad), nMonth = Digits(text, 5, 2, bad),
                   nDay = Digits(text, 8, 2, bad);
    const unsigned nHour = Digits(text, 11, 2, bad), nMinute = Digits(text, 14, 2, bad);
    const unsigned nSecond = Digits(text, 17, 2, bad);
    if (bad)
        return std::nullopt;
    const year_month_day date{year{static_cast<int>(nYear)}, month{nMonth}, day{nDay}};
    if (!date.ok() || nHour > 23 || nMinute > 59 || nSecond > 59)
        return std::nullopt;
    return sys_days{date} + hours{nHour} + minutes{nMinute} + seconds{nSecond};
}
