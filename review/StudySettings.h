#pragma once

#include "Fsrs.h"

#include <filesystem>
#include <optional>
#include <string_view>

// The program's study settings as the program stores them, read without Qt
// for zettelkram-check, so that the tool schedules as the program does. The
// program keeps them with QSettings: on Windows under the registry key
// HKCU\Software\Local AppWizard-Generated Applications\Zettelkram\Study, on
// other systems in the INI file
// $XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Zettelkram.conf
// (~/.config when XDG_CONFIG_HOME is not set), group [Study].

// One entry with its default and the range the program accepts; a value
// outside the range reads as the default, as in the program.
struct StudySetting
{
    const char* pszEntry;
    int nDefault;
    int nMin;
    int nMax;
};

inline constexpr StudySetting kRetentionSetting{"Retention", 90, 70, 97}; // a whole percent
inline constexpr StudySetting kNewPerDaySetting{"NewPerDay", 10, 0, 100};
inline constexpr StudySetting kDayStartSetting{"DayStart", 4, 0, 23}; // the hour a new day starts

// The learner's fitted FSRS-6 parameters, as FormatFsrsParameters writes
// them; none (the defaults) when absent, and the defaults too when they are
// not 21 numbers in range.
inline constexpr const char* kParametersEntry = "Parameters";

struct StudySettings
{
    int nRetention = kRetentionSetting.nDefault;
    int nNewPerDay = kNewPerDaySetting.nDefault;
    int nDayStart = kDayStartSetting.nDefault;
    FsrsParameters parameters = kFsrs6Defaults;
    bool bParametersRefused = false; // the entry was there but not 21 numbers in range

    bool operator==(const StudySettings&) const = default;
};

// Takes the parameters entry's text (quotes around it allowed) into
// `settings`: the parameters, or bParametersRefused.
void TakeParametersText(std::string_view text, StudySettings& settings);

// The [Study] group of an INI file as QSettings writes it; the defaults for
// entries it lacks or holds out of range.
StudySettings ParseStudySettingsIni(std::string_view text);

// Where the program keeps its settings on this system: the INI file (an
// empty path on Windows, whose settings are in the registry).
std::filesystem::path StudySettingsFile();

// The settings of this user as the program would read them: the defaults
// when there are none.
StudySettings ReadStudySettings();
