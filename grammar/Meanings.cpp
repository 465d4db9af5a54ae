/*
 * Turns companion text into a map from UTF-16 word to meaning. AddText passes each line through
 * ParseMeaningLine and stores what that accepts with Set, so the text added last wins for a word.
 * Find returns a pointer into the map, and a later Set of the same word changes the string behind
 * it.
 */
#include "Meanings.h"

#include "CompanionFile.h"
#include "Utf8.h"

const std::u16string* Meanings::Find(std::u16string_view strGrammar) const
{
    const auto it = m_mapMeanings.find(strGrammar);
    return it == m_mapMeanings.end() ? nullptr : &it->second;
}

void Meanings::Set(std::u16string strGrammar, std::u16string strMeaning)
{
    m_mapMeanings.insert_or_assign(std::move(strGrammar), std::move(strMeaning));
}

void Meanings::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        if (std::optional<MeaningLine> parsed = ParseMeaningLine(line))
            Set(std::move(parsed->strGrammar), std::move(parsed->strMeaning));
    });
}

std::optional<MeaningLine> ParseMeaningLine(std::string_view line)
{
    // A second TAB is most likely a line of a grammar source (word, sentence,
    // meaning), whose sentence must not pass for a meaning.
    const auto fields = CompanionFields<2>(line);
    if (!fields)
        return std::nullopt;
    std::string_view meaning = (*fields)[1];
    const std::size_t first = meaning.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Only plain spaces are trimmed, and only around the meaning; the word stays as written
    // because lookups compare it exactly. For "  ab " first is 2 and the last non-blank is 3, so
    // the length is 3 + 1 - 2 = 2.
    meaning = meaning.substr(first, meaning.find_last_not_of(' ') + 1 - first);
    std::optional<std::u16string> word = Utf8ToUtf16((*fields)[0]);
    std::optional<std::u16string> text = Utf8ToUtf16(meaning);
    if (!word || !text)
        return std::nullopt;
    return MeaningLine{std::move(*word), std::move(*text)};
}

Meanings ReadMeanings(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<Meanings>(vecPaths);
}
