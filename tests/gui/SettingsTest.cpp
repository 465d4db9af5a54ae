/*
 * Checks that stored text which is no valid int falls back to the default, first in
 * Settings::GetInt alone, then in the panel and the game as they start. The tests write raw text
 * into the program's own section. KeepEntries therefore saves the entries a test touches and
 * restores them when its scope ends.
 */
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"
#include "view/CZettelkramView.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString kSection = QString::fromLatin1(Settings::kSection);

// Puts the stored texts of some entries back when the test ends.
class KeepEntries
{
public:
    // Reads the old texts at once, so it must be constructed before the test's first write.
    explicit KeepEntries(QStringList entries) : m_entries(std::move(entries))
    {
        for (const QString& entry : m_entries)
            m_values << Settings::GetString(kSection, entry, QString());
    }
    ~KeepEntries()
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            // A missing entry and one stored empty both read as empty here, and both end up
            // removed.
            if (m_values[i].isEmpty())
                Settings::Remove(kSection, m_entries[i]);
            else
                Settings::WriteString(kSection, m_entries[i], m_values[i]);
        }
    }

private:
    QStringList m_entries;
    // Paired with m_entries by index.
    QStringList m_values;
};

TEST(SettingsTest, AValueBeyondAnIntOrNotANumberStartsFromTheDefault)
{
    KeepEntries keep({QStringLiteral("Probe")});
    // Differs from what a partial or wrapped reading would give, such as 12 or 40, so a fallback
    // can't be mistaken for one.
    constexpr int kDefault = 77;
    struct Case
    {
        const char* stored;
        int nRead;
    };
    const Case cases[] = {
        {"45", 45},
        {"-7", -7},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"4294967336", kDefault}, // 2^32 + 40, which an int conversion makes 40
        {"99999999999", kDefault},
        {"abc", kDefault},
        {"12abc", kDefault},
        {"", kDefault},
    };
    for (const Case& c : cases) {
        Settings::WriteString(kSection, QStringLiteral("Probe"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("Probe"), kDefault), c.nRead) << c.stored;
    }
}

TEST(SettingsTest, ThePanelAndTheGameStartFromTheDefaultsForValuesBeyondAnInt)
{
    // Declared first and so destroyed last: the old texts go back after the windows are gone.
    KeepEntries keep({QStringLiteral("Timer"), QStringLiteral("HighScore")});
    Settings::WriteString(kSection, QStringLiteral("Timer"), QStringLiteral("4294967336"));
    Settings::WriteString(kSection, QStringLiteral("HighScore"), QStringLiteral("99999999999"));

    CZettelkramDoc doc;
    CZettelkramView view(&doc);
    WindowWiring windows(doc, view);
    windows.OnShowMenu();
    EXPECT_EQ(windows.Panel()->Period(), 30);
    EXPECT_EQ(windows.Panel()->PeriodEdit()->text(), QStringLiteral("30"));

    CGameDlg game;
    // Cut down to 32 bits, 99999999999 would be 1215752191, a believable score that could hardly
    // be beaten.
    EXPECT_EQ(game.RulesForTests().State().m_nHighScore, 0);
}

} // namespace
