/*
 * Reads and writes the program's settings through QSettings. The functions taking an entry of the
 * settings table turn its names into strings and pass them to the string-keyed functions, which
 * join them into one key. An integer is checked twice on its way back, first for fitting an int
 * and then for the entry's own range. The test folder is the only state kept here, and it decides
 * which store a call reaches.
 */
#include "Settings.h"

#include <QSettings>

#include <limits>
#include <memory>

namespace {

QString g_testFolder;

// Opens the store anew for the caller, who owns it. The folder is looked at on each call, so a
// change of it takes effect with the next read or write.
std::unique_ptr<QSettings> Store()
{
    const QString org = QStringLiteral("Local AppWizard-Generated Applications");
    const QString app = QStringLiteral("Zettelkram");
    if (!g_testFolder.isEmpty())
        return std::make_unique<QSettings>(g_testFolder + QStringLiteral("/Zettelkram.ini"),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, app);
}

// QSettings splits a key at the slash, so "Study" and "Retention" give the entry Retention in the
// group Study.
QString Key(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

QString Section(const StringSetting& setting)
{
    return QString::fromLatin1(setting.pszSection);
}

QString Entry(const StringSetting& setting)
{
    return QString::fromLatin1(setting.pszEntry);
}

QString RecentFileEntry(int nIndex)
{
    return QStringLiteral("File%1").arg(nIndex + 1);
}

} // namespace

namespace Settings {

int GetInt(const QString& section, const QString& entry, int nDefault)
{
    // Read wide: an int conversion would wrap a stored 4294967336 to 40.
    bool ok = false;
    const qlonglong value = Store()->value(Key(section, entry)).toLongLong(&ok);
    // An absent entry gives an invalid QVariant, whose conversion leaves ok false just as text
    // like "abc" does.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return nDefault;
    return static_cast<int>(value);
}

void WriteInt(const QString& section, const QString& entry, int nValue)
{
    auto store = Store();
    store->setValue(Key(section, entry), nValue);
    store->sync();
}

QString GetString(const QString& section, const QString& entry, const QString& strDefault)
{
    return Store()->value(Key(section, entry), strDefault).toString();
}

void WriteString(const QString& section, const QString& entry, const QString& strValue)
{
    auto store = Store();
    store->setValue(Key(section, entry), strValue);
    store->sync();
}

void Remove(const QString& section, const QString& entry)
{
    auto store = Store();
    store->remove(Key(section, entry));
    store->sync();
}

int Get(const IntSetting& setting)
{
    const int nValue = GetInt(QString::fromLatin1(setting.pszSection), QString::fromLatin1(setting.pszEntry),
                              setting.nDefault);
    // A value out of range is not clamped: a stored 98 for kRetention (70 to 97, default 90) reads
    // as 90, not 97.
    return nValue >= setting.nMin && nValue <= setting.nMax ? nValue : setting.nDefault;
}

// Stores nValue as given; keeping it within the setting's range is up to the caller, since Get
// answers with the default otherwise.
void Write(const IntSetting& setting, int nValue)
{
    WriteInt(QString::fromLatin1(setting.pszSection), QString::fromLatin1(setting.pszEntry), nValue);
}

QString Get(const StringSetting& setting)
{
    return GetString(Section(setting), Entry(setting), QString::fromUtf8(setting.pszDefault));
}

void Write(const StringSetting& setting, const QString& strValue)
{
    WriteString(Section(setting), Entry(setting), strValue);
}

void Remove(const StringSetting& setting)
{
    Remove(Section(setting), Entry(setting));
}

QString GetRecentFile(int nIndex)
{
    return GetString(QString::fromLatin1(kRecentFileSection), RecentFileEntry(nIndex), QString());
}

void WriteRecentFile(int nIndex, const QString& strPath)
{
    const QString section = QString::fromLatin1(kRecentFileSection);
    if (strPath.isEmpty())
        Remove(section, RecentFileEntry(nIndex));
    else
        WriteString(section, RecentFileEntry(nIndex), strPath);
}

void UseFolderForTests(const QString& folder)
{
    g_testFolder = folder;
}

} // namespace Settings
