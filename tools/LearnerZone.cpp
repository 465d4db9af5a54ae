/*
 * Makes the function that tells on which learner's day a moment falls, for a fixed offset, a named
 * zone or the system's own zone. LearnerZoneDays tries the text as an offset first, then as a zone
 * name the system knows. For the latter two, LocalSeconds turns UTC into the seconds a wall clock
 * there would show, and the day is worked out from those and the hour the day starts. An unknown
 * name gives nullopt.
 */
#include "LearnerZone.h"

#include <chrono>
#include <cstdlib>

#ifdef _WIN32
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
// Has to be set before windows.h is included, which declares the newer time zone calls by this
// value.
#define _WIN32_WINNT 0x0602
#endif
#include "grammar/Utf8.h"

#include <windows.h>
#else
#include <ctime>
#include <filesystem>
#endif

using namespace std::chrono;

namespace {

// "+09:00", "-0700", "+9": the offset in seconds.
std::optional<int> ParseOffset(const std::string& text)
{
    if (text == "UTC" || text == "Z")
        return 0;
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    std::string digits;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // A colon is taken just after two hour digits: "+09:00" passes, "+9:00" does not.
        if (text[i] == ':' && i == 3)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        digits += text[i];
    }
    // Three digits are refused, since "+900" does not say where the hours end.
    if (digits.size() != 1 && digits.size() != 2 && digits.size() != 4)
        return std::nullopt;
    const int nHours = std::stoi(digits.substr(0, digits.size() == 4 ? 2 : digits.size()));
    const int nMinutes = digits.size() == 4 ? std::stoi(digits.substr(2)) : 0;
    if (nHours > 14 || nMinutes > 59)
        return std::nullopt;
    // "+0930" gives 9 * 3600 + 30 * 60 = 34200, and "-0930" the same below zero.
    const int nSeconds = nHours * 3600 + nMinutes * 60;
    return text[0] == '-' ? -nSeconds : nSeconds;
}

// A wall-clock date and time as seconds since 1970-01-01T00:00 of that clock.
long long WallSeconds(int nYear, unsigned nMonth, unsigned nDay, int nHour, int nMinute, int nSecond)
{
    const sys_days date{year{nYear} / month{nMonth} / day{nDay}};
    // 03:00 on 1970-01-02 gives 86400 + 10800 = 97200, whatever the zone of the clock.
    return date.time_since_epoch().count() * 86400LL + nHour * 3600LL + nMinute * 60LL + nSecond;
}

#ifdef _WIN32

// A time the system cannot convert (before 1601) counts as UTC.
long long LocalSeconds(const DYNAMIC_TIME_ZONE_INFORMATION* zone, sys_seconds time)
{
    const long long nUtc = time.time_since_epoch().count();
    // FILETIME counts steps of 100 nanoseconds from 1601, hence the shift in seconds and the
    // factor of ten million. For an earlier time the value is meaningless, and the check below
    // returns before it is used.
    const unsigned long long n = static_cast<unsigned long long>(nUtc + 11644473600LL) * 10000000ULL;
    FILETIME file{static_cast<DWORD>(n & 0xFFFFFFFFu), static_cast<DWORD>(n >> 32)};
    SYSTEMTIME utc, local;
    if (nUtc < -11644473600LL || !FileTimeToSystemTime(&file, &utc))
        return nUtc;
    // The zone's rules of the year (Wine lacks SystemTimeToTzSpecificLocalTimeEx).
    TIME_ZONE_INFORMATION rules{};
    // Without a zone the system's own is used, by the null pointer passed below.
    if (zone
        && !GetTimeZoneInformationForYear(utc.wYear, const_cast<DYNAMIC_TIME_ZONE_INFORMATION*>(zone),
                                          &rules))
        return nUtc;
    if (!SystemTimeToTzSpecificLocalTime(zone ? &rules : nullptr, &utc, &local))
        return nUtc;
    return WallSeconds(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
}

std::optional<DYNAMIC_TIME_ZONE_INFORMATION> FindZone(const std::string& name)
{
    const std::optional<std::u16string> wide = Utf8ToUtf16(name);
    if (!wide)
        return std::nullopt;
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    for (DWORD i = 0; EnumDynamicTimeZoneInformation(i, &zone) == ERROR_SUCCESS; ++i) {
        // The names are Windows' own key names, such as "Tokyo Standard Time", not tz database
        // names, and must match exactly.
        if (reinterpret_cast<const char16_t*>(zone.TimeZoneKeyName) == *wide)
            return zone;
    }
    return std::nullopt;
}

#else

long long LocalSeconds(sys_seconds time)
{
    const std::time_t t = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local))
        return time.time_since_epoch().count();
    // tm counts years from 1900 and months from 0.
    return WallSeconds(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec);
}

// Whether the tz database has the zone: the C library takes any name,
// falling back to UTC for one it cannot find.
bool KnownZone(const std::string& name)
{
    // Keeps the lookup inside the zone folder: ".." could climb out of it, and an absolute name
    // would replace the folder when the two are joined.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        return false;
    const char* dir = std::getenv("TZDIR");
    std::error_code error;
    // An empty TZDIR counts as unset.
    return std::filesystem::is_regular_file(
        std::filesystem::path(dir && *dir ? dir : "/usr/share/zoneinfo") / name, error);
}

#endif

} // namespace

std::optional<LocalDayOf> LearnerZoneDays(const std::string& zone, int nDayStartHour)
{
    if (!zone.empty()) {
        // Text that looks like an offset but is out of range, such as "+15", goes on to the name
        // lookup.
        if (const std::optional<int> nOffset = ParseOffset(zone))
            return ZoneTableDays({{sys_seconds{}, *nOffset}}, nDayStartHour);
    }
#ifdef _WIN32
    if (zone.empty())
        return LocalDayOf([nDayStartHour](sys_seconds time) {
            return LearnerDayOfLocalSeconds(LocalSeconds(nullptr, time), nDayStartHour);
        });
    const std::optional<DYNAMIC_TIME_ZONE_INFORMATION> found = FindZone(zone);
    if (!found)
        return std::nullopt;
    // The function keeps its own copy of the zone, as it outlives this call.
    return LocalDayOf([info = *found, nDayStartHour](sys_seconds time) {
        return LearnerDayOfLocalSeconds(LocalSeconds(&info, time), nDayStartHour);
    });
#else
    if (!zone.empty()) {
        if (!KnownZone(zone))
            return std::nullopt;
        // The tool reads one zone per run: the C library's is set for all.
        ::setenv("TZ", zone.c_str(), 1);
    }
    ::tzset();
    // The zone is not held in the function: it reads the process's TZ setting at each call. Asking
    // for a second named zone would therefore also change the days given by a function made
    // earlier.
    return LocalDayOf([nDayStartHour](sys_seconds time) {
        return LearnerDayOfLocalSeconds(LocalSeconds(time), nDayStartHour);
    });
#endif
}
