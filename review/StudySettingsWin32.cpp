/*
 * Reads the study settings from the current user's registry key, starting from the defaults. Each
 * integer is read by name, converted according to its stored type and kept only when in range; the
 * parameters are narrowed to bytes and passed to TakeParametersText, which the INI reader uses
 * too. A missing key or value leaves the default standing.
 */
#include "StudySettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

// A value as QSettings writes an int: a DWORD, a QWORD or text.
void Take(HKEY key, const StudySetting& setting, int& nTarget)
{
    std::wstring name(setting.pszEntry, setting.pszEntry + std::char_traits<char>::length(setting.pszEntry));
    BYTE data[64] = {};
    DWORD nSize = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    // Data that does not fit the buffer also ends here, as the call then returns ERROR_MORE_DATA.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data, &nSize) != ERROR_SUCCESS)
        return;
    long long n = 0;
    if (type == REG_DWORD && nSize == 4) {
        // Read as signed, so a stored 0xFFFFFFFF becomes -1 and not 4294967295.
        n = static_cast<std::int32_t>(*reinterpret_cast<const DWORD*>(data));
    } else if (type == REG_QWORD && nSize == 8) {
        n = static_cast<long long>(*reinterpret_cast<const unsigned long long*>(data));
    } else if (type == REG_SZ) {
        const std::wstring text(reinterpret_cast<const wchar_t*>(data), nSize / sizeof(wchar_t));
        std::string narrow;
        for (wchar_t c : text) {
            if (c == 0)
                break;
            // Anything but a digit or a minus becomes 'x', at which strtoll stops, so "90 %" is
            // refused as a whole.
            narrow += c >= L'0' && c <= L'9' ? static_cast<char>(c) : c == L'-' ? '-' : 'x';
        }
        char* end = nullptr;
        n = std::strtoll(narrow.c_str(), &end, 10);
        // Empty text needs its own test: strtoll gives 0 with nothing left over, and 0 is a valid
        // NewPerDay and DayStart.
        if (narrow.empty() || *end != '\0')
            return;
    } else {
        return;
    }
    if (n >= setting.nMin && n <= setting.nMax)
        nTarget = static_cast<int>(n);
}

// The parameters: text, as QSettings writes a string.
void TakeParameters(HKEY key, StudySettings& settings)
{
    wchar_t data[1024] = {};
    // One character less than the buffer is offered, so the text stays zero-terminated even if it
    // was stored without a terminator.
    DWORD nSize = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"Parameters", nullptr, &type, reinterpret_cast<BYTE*>(data), &nSize)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return;
    std::string narrow;
    // The size usually counts the terminating zero, which must not become part of the text.
    for (std::size_t i = 0; i < nSize / sizeof(wchar_t) && data[i] != 0; ++i)
        narrow += data[i] < 128 ? static_cast<char>(data[i]) : 'x';
    TakeParametersText(narrow, settings);
}

} // namespace

std::filesystem::path StudySettingsFile()
{
    return {};
}

StudySettings ReadStudySettings()
{
    StudySettings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Local AppWizard-Generated Applications\\Zettelkram\\Study", 0, KEY_READ,
                      &key)
        != ERROR_SUCCESS)
        return settings;
    Take(key, kRetentionSetting, settings.nRetention);
    Take(key, kNewPerDaySetting, settings.nNewPerDay);
    Take(key, kDayStartSetting, settings.nDayStart);
    TakeParameters(key, settings);
    RegCloseKey(key);
    return settings;
}
