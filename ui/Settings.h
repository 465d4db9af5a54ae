#pragma once

#include <QSettings>
#include <QString>

// The per-user settings store: organisation "Local AppWizard-Generated
// Applications", application "Zettelkram", native format (on Windows the
// registry key HKCU\Software\Local AppWizard-Generated Applications\Zettelkram).
// Sections: "ZIVUZUVO" (Timer, Level, HighScore), "Recent File List", "Settings".
namespace Settings {

inline constexpr const char* kSection = "ZIVUZUVO";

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
