/*
 * Maps old words to current ones and follows chains of such renames. AddText stores each line that
 * ParseRenameLine accepts through Set, and FindEntryWord repeats Find until its caller's test
 * takes a word. Both lookups return pointers into the map, so they must not be kept past a change
 * to it.
 */
#include "Renames.h"

#include "CompanionFile.h"
#include "Utf8.h"

const std::u16string* Renames::Find(std::u16string_view strOld) const
{
    const auto it = m_mapRenames.find(strOld);
    return it == m_mapRenames.end() ? nullptr : &it->second;
}

const std::u16string* Renames::FindEntryWord(
    std::u16string_view strOld, const std::function<bool(std::u16string_view)>& isEntryWord) const
{
    // This lookup uses the first line, so strOld itself is not tested unless a loop leads back to
    // it. With A to B and B to A, the loop tests B, then A, and stops at two steps with null.
    const std::u16string* pWord = Find(strOld);
    // Each step takes another line of the table, so more steps than lines is a loop.
    for (std::size_t nSteps = 0; pWord && nSteps < m_mapRenames.size(); ++nSteps) {
        if (isEntryWord(*pWord))
            return pWord;
        pWord = Find(*pWord);
    }
    return nullptr;
}

void Renames::Set(std::u16string strOld, std::u16string strCurrent)
{
    m_mapRenames.insert_or_assign(std::move(strOld), std::move(strCurrent));
}

void Renames::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        if (std::optional<RenameLine> parsed = ParseRenameLine(line))
            Set(std::move(parsed->strOld), std::move(parsed->strCurrent));
    });
}

std::optional<RenameLine> ParseRenameLine(std::string_view line)
{
    const auto fields = CompanionFields<2>(line);
    if (!fields || (*fields)[1].empty())
        return std::nullopt;
    std::optional<std::u16string> strOld = Utf8ToUtf16((*fields)[0]);
    std::optional<std::u16string> strCurrent = Utf8ToUtf16((*fields)[1]);
    // The comparison is on the decoded words; a word renamed to itself would only add a loop of
    // one step.
    if (!strOld || !strCurrent || *strOld == *strCurrent)
        return std::nullopt;
    return RenameLine{std::move(*strOld), std::move(*strCurrent)};
}

Renames ReadRenames(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<Renames>(vecPaths);
}
