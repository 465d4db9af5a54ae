/*
 * Records shipped sentences and levels per word in two separate sets of joined keys. AddText feeds
 * each line that ParseHistoryLine accepts to Add, which fills both sets. The sets are independent:
 * HasExample and HasLevel can both be true for a sentence and a level that came from different
 * lines.
 */
#include "ShippedHistory.h"

#include "CompanionFile.h"
#include "Utf8.h"

#include <charconv>

bool ShippedHistory::HasExample(std::u16string_view strGrammar, std::u16string_view strExample) const
{
    return m_setExamples.contains(CompanionKey(strGrammar, strExample));
}

bool ShippedHistory::HasLevel(std::u16string_view strGrammar, std::int32_t nLevel) const
{
    return m_setLevels.contains(CompanionKey(strGrammar, LevelText(nLevel)));
}

void ShippedHistory::Add(std::u16string_view strGrammar, std::int32_t nLevel, std::u16string_view strExample)
{
    m_setExamples.insert(CompanionKey(strGrammar, strExample));
    m_setLevels.insert(CompanionKey(strGrammar, LevelText(nLevel)));
}

void ShippedHistory::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        if (const std::optional<HistoryLine> parsed = ParseHistoryLine(line))
            Add(parsed->strGrammar, parsed->nLevel, parsed->strExample);
    });
}

std::optional<HistoryLine> ParseHistoryLine(std::string_view line)
{
    const auto fields = CompanionFields<3>(line);
    if (!fields || (*fields)[1].empty() || (*fields)[2].empty())
        return std::nullopt;
    const std::string_view level = (*fields)[1];
    HistoryLine parsed;
    // from_chars stops at the first non-digit, so "3x" is caught by comparing end, and a number
    // too large for 32 bits by ec. It accepts a minus sign, hence the test on the first character,
    // which relies on the level not being empty.
    const auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), parsed.nLevel);
    if (ec != std::errc() || end != level.data() + level.size() || level.front() == '-')
        return std::nullopt;
    std::optional<std::u16string> strGrammar = Utf8ToUtf16((*fields)[0]);
    std::optional<std::u16string> strExample = Utf8ToUtf16((*fields)[2]);
    if (!strGrammar || !strExample)
        return std::nullopt;
    parsed.strGrammar = std::move(*strGrammar);
    parsed.strExample = std::move(*strExample);
    return parsed;
}

ShippedHistory ReadShippedHistory(const std::filesystem::path& path)
{
    return ReadCompanionFiles<ShippedHistory>({path});
}

// Add and HasLevel must both build their keys with this text. A level written "03" is parsed to 3
// and stored as "3", so it is still found.
std::u16string LevelText(std::int32_t nLevel)
{
    const std::string text = std::to_string(nLevel);
    return {text.begin(), text.end()};
}
