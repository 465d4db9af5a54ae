#include "review/LearnerDay.h"
#include "review/StudySettings.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>

namespace {

TEST(StudySettingsTest, ReadsTheStudyGroupAsTheProgramWritesIt)
{
    struct Case
    {
        const char* text;
        StudySettings expected;
    };
    const Case cases[] = {
        {"", {}},
        {"[Study]\nRetention=85\nNewPerDay=20\nDayStart=0\n", {85, 20, 0}},
        // Other groups' entries of the same name, CR LF, a byte-order mark,
        // blanks and quotes as QSettings may write them.
        {"\xEF\xBB\xBF[ZIVUZUVO]\r\nRetention=75\r\n[Study]\r\nRetention = "
         "\"80\"\r\n[List]\r\nDayStart=3\r\n",
         {80, 10, 4}},
        // Out of range, not a number, or a key of another case: the default.
        {"[Study]\nRetention=98\nNewPerDay=-1\nDayStart=24\n", {}},
        {"[Study]\nRetention=9x\nNewPerDay=\nDayStart=4.5\n", {}},
        {"[study]\nRetention=80\n[Study]\nretention=80\n", {}},
        {"[Study]\nRetention=70\nDayStart=23\nRetention=97\n", {97, 10, 23}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStudySettingsIni(c.text), c.expected) << c.text;
}

TEST(LearnerDayTest, ADayRunsFromItsStartHourOnTheLocalClock)
{
    struct Case
    {
        const char* utc;
        int nOffsetHours;
        int nDayStart;
        const char* date; // the day's date
    };
    const Case cases[] = {
        {"2025-05-01T18:59:59Z", 9, 4, "2025-05-01"}, // 03:59:59 on 2 May in Tokyo
        {"2025-05-01T19:00:00Z", 9, 4, "2025-05-02"},
        {"2025-05-01T14:59:59Z", 9, 0, "2025-05-01"},
        {"2025-05-01T15:00:00Z", 9, 0, "2025-05-02"},
        {"2025-05-02T10:59:59Z", -7, 4, "2025-05-01"}, // 03:59:59 in Los Angeles
        {"2025-05-02T11:00:00Z", -7, 4, "2025-05-02"},
        {"2025-05-02T06:00:00Z", 0, 23, "2025-05-01"},
        {"1969-12-31T23:00:00Z", 0, 0, "1969-12-31"}, // before 1970: days below 0
        {"1970-01-01T03:00:00Z", 0, 4, "1969-12-31"},
        {"2025-05-02T03:00:00Z", 0, 99, "2025-05-02"}, // an hour out of range counts as 0
    };
    for (const Case& c : cases) {
        const LocalDayOf days =
            ZoneTableDays({{std::chrono::sys_seconds{}, c.nOffsetHours * 3600}}, c.nDayStart);
        const std::chrono::year_month_day date = LearnerDate(days(ParseUtcTime(c.utc).value()));
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        EXPECT_STREQ(text, c.date) << c.utc << " at " << c.nOffsetHours << "h from " << c.nDayStart;
    }
    EXPECT_EQ(UtcDay(ParseUtcTime("1970-01-02T00:00:00Z").value()), 1);
}

} // namespace

#ifdef _WIN32
#include <windows.h>

namespace {

// The registry key as QSettings writes it: integers as DWORD, or as text
// from older writers. Run only where the program has no settings yet (a
// test prefix), and the key is removed again.
TEST(StudySettingsTest, ReadsTheRegistryKeyOnWindows)
{
    const wchar_t* kKey = L"Software\\Local AppWizard-Generated Applications\\Zettelkram\\Study";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        GTEST_SKIP() << "the program's settings are there: left alone";
    }
    EXPECT_EQ(ReadStudySettings(), StudySettings{});
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD nRetention = 80, nDayStart = 0, nTooMany = 500;
    const wchar_t text[] = L"3";
    RegSetValueExW(key, L"Retention", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nRetention),
                   sizeof nRetention);
    RegSetValueExW(key, L"DayStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nDayStart),
                   sizeof nDayStart);
    RegSetValueExW(key, L"NewPerDay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nTooMany),
                   sizeof nTooMany);
    EXPECT_EQ(ReadStudySettings(), (StudySettings{80, 10, 0}));
    RegSetValueExW(key, L"NewPerDay", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(ReadStudySettings(), (StudySettings{80, 3, 0}));
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

} // namespace
#endif
