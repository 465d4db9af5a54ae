#pragma once

#include "rotation/PeriodField.h"

#include <QString>

// The per-user settings store: organisation "Local AppWizard-Generated
// Applications", application "Zettelkram", native format (on Windows the
// registry key HKCU\Software\Local AppWizard-Generated Applications\Zettelkram).
// Its sections and entries are the table below.

#include <climits>

// One integer entry of the settings store with its default and the range the
// program accepts; a stored value outside the range reads as the default.
struct IntSetting
{
    const char* pszSection;
    const char* pszEntry;
    int nDefault;
    int nMin;
    int nMax;
};

// One text entry with its default.
struct StringSetting
{
    const char* pszSection;
    const char* pszEntry;
    const char* pszDefault;
};

namespace Settings {

inline constexpr const char* kSection = "ZIVUZUVO";

// Every fixed entry the program reads, in one table. "Level" is only ever
// read: the panel's level choice lasts for one run.
inline constexpr IntSetting kTimer{kSection, "Timer", PeriodField::kDefault, PeriodField::kMin,
                                   PeriodField::kMax};
inline constexpr IntSetting kLevel{kSection, "Level", 0, 0, 2};
inline constexpr IntSetting kHighScore{kSection, "HighScore", 0, INT_MIN, INT_MAX};
inline constexpr StringSetting kBlogKorea{kSection, "BlogKorea", "https://www.jlpt.or.kr/"};
inline constexpr StringSetting kBlogJapan{kSection, "BlogJapan", "https://www.jlpt.jp/e/"};
// The review schedule: the share of reviews the learner wants to recall, as
// a whole percent, and how many new patterns a day a review brings in.
inline constexpr IntSetting kRetention{"Study", "Retention", 90, 70, 97};
inline constexpr IntSetting kNewPerDay{"Study", "NewPerDay", 10, 0, 100};
// The hour (0-23, local time) at which the learner's new day starts.
inline constexpr IntSetting kDayStart{"Study", "DayStart", 4, 0, 23};
// The learner's fitted FSRS-6 parameters, 21 numbers separated by spaces;
// empty for FSRS-6's defaults.
inline constexpr StringSetting kParameters{"Study", "Parameters", ""};
// The progress window's size and place, as Qt saves a window's geometry (base64).
inline constexpr StringSetting kProgressGeometry{"Study", "ProgressGeometry", ""};
// The grammar list's order: the column it is sorted by (-1 for store order)
// and whether highest first.
inline constexpr IntSetting kListSortColumn{"List", "SortColumn", -1, -1, 4};
inline constexpr IntSetting kListSortDescending{"List", "SortDescending", 0, 0, 1};
// Whether the first save of each learner's day backs the grammar file up
// first (1, the default) or not (0).
inline constexpr IntSetting kBackups{"Files", "Backups", 1, 0, 1};
// The checksum of the shipped grammar file the learner last said no to
// merging into their copy; it is not offered again.
inline constexpr StringSetting kDeclinedGrammar{"Upgrade", "DeclinedGrammar", ""};
// The recent documents are entries "File1" to "File4" of their own section.
inline constexpr const char* kRecentFileSection = "Recent File List";

// The entry's value; its default when it is absent, not a number, or outside
// its range.
int Get(const IntSetting& setting);
void Write(const IntSetting& setting, int nValue);
QString Get(const StringSetting& setting);
void Write(const StringSetting& setting, const QString& strValue);
void Remove(const StringSetting& setting);

// Recent document nIndex (0 for "File1"); empty when there is none.
QString GetRecentFile(int nIndex);
// Writes it, or removes the entry for an empty path.
void WriteRecentFile(int nIndex, const QString& strPath);

// Reads an integer entry of a section; `nDefault` when it is absent, not a
// number, or a number beyond an int.
int GetInt(const QString& section, const QString& entry, int nDefault);

// Writes an integer entry at once.
void WriteInt(const QString& section, const QString& entry, int nValue);

QString GetString(const QString& section, const QString& entry, const QString& strDefault);
void WriteString(const QString& section, const QString& entry, const QString& strValue);

// Deletes an entry at once.
void Remove(const QString& section, const QString& entry);

// Tests point the store at a folder of their own (never the user's settings);
// an empty path returns to the user's store.
void UseFolderForTests(const QString& folder);

} // namespace Settings
