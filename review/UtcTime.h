#pragma once

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Times as the review log and zettelkram-check write them, "YYYY-MM-DDTHH:MM:SSZ"
// in UTC, so that a log reads the same in every time zone.

// A year beyond 9999 is written with all its digits (ParseUtcTime refuses it).
std::string FormatUtcTime(std::chrono::sys_seconds time);

// A date as "YYYY-MM-DD": a learner's day in the progress figures and the
// schedule's report.
std::string FormatDate(std::chrono::year_month_day date);

// Exactly "YYYY-MM-DDTHH:MM:SSZ", a date that exists and a time up to
// 23:59:59; nullopt for anything else (other separators, fractions, offsets,
// blanks), so that a line that is not ours is never half read. Inline, as
// every line of a log is read with it (below).
namespace utc_time_detail {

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

} // namespace utc_time_detail

// The date of the last time read and its day: the lines of a log come in
// time order, and most share the date of the line before, so that its
// check and count are made once.
struct UtcDateSeen
{
    char date[10] = {};
    long long nDays = 0;
    bool bSeen = false;
};

inline std::optional<std::chrono::sys_seconds> ParseUtcTime(std::string_view text,
                                                            UtcDateSeen* pSeen = nullptr)
{
    using namespace std::chrono;
    using utc_time_detail::Digits;
    // Every line of a log starts with one: the digits are read at their
    // places, and a wrong byte anywhere fails the whole.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned bad = 0;
    const unsigned nHour = Digits(text, 11, 2, bad), nMinute = Digits(text, 14, 2, bad);
    const unsigned nSecond = Digits(text, 17, 2, bad);
    if (bad || nHour > 23 || nMinute > 59 || nSecond > 59)
        return std::nullopt;
    const long long nTime = nHour * 3600LL + nMinute * 60LL + nSecond;
    if (pSeen && pSeen->bSeen && std::memcmp(pSeen->date, text.data(), sizeof pSeen->date) == 0)
        return sys_seconds{seconds{pSeen->nDays * 86400 + nTime}};
    const unsigned nYear = Digits(text, 0, 4, bad), nMonth = Digits(text, 5, 2, bad),
                   nDay = Digits(text, 8, 2, bad);
    if (bad)
        return std::nullopt;
    // The date's day number as <chrono> counts it, worked out here: the
    // check and the count of a calendar date cost more than the rest of a line.
    static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bLeap = nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
    if (nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > kMonthDays[nMonth - 1] + (nMonth == 2 && bLeap))
        return std::nullopt;
    // Days from 1970-01-01, the year counted from March (days_from_civil).
    const int y = static_cast<int>(nYear) - (nMonth <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (nMonth > 2 ? nMonth - 3 : nMonth + 9) + 2) / 5 + nDay - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long nDays = era * 146097LL + static_cast<long long>(doe) - 719468;
    if (pSeen) {
        std::memcpy(pSeen->date, text.data(), sizeof pSeen->date);
        pSeen->nDays = nDays;
        pSeen->bSeen = true;
    }
    return sys_seconds{seconds{nDays * 86400 + nTime}};
}
