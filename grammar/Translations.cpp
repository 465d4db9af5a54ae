/*
 * Stores translations under one key made from the word and its example sentence. AddText passes
 * each line to ParseTranslationLine and the result to Set; Find must build its key with the same
 * CompanionKey call to meet it. The returned pointer leads into the map, so a later Set for the
 * same pair changes what it shows.
 */
#include "Translations.h"

#include "CompanionFile.h"
#include "Utf8.h"

const std::u16string* Translations::Find(std::u16string_view strGrammar, std::u16string_view strExample) const
{
    const auto it = m_mapTranslations.find(CompanionKey(strGrammar, strExample));
    return it == m_mapTranslations.end() ? nullptr : &it->second;
}

void Translations::Set(std::u16string strGrammar, std::u16string strExample, std::u16string strTranslation)
{
    m_mapTranslations.insert_or_assign(CompanionKey(strGrammar, strExample), std::move(strTranslation));
}

void Translations::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        if (std::optional<TranslationLine> parsed = ParseTranslationLine(line))
            Set(std::move(parsed->strGrammar), std::move(parsed->strExample),
                std::move(parsed->strTranslation));
    });
}

std::optional<TranslationLine> ParseTranslationLine(std::string_view line)
{
    const std::size_t first = line.find('\t');
    if (first == 0 || first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = line.find('\t', first + 1);
    // The npos test has to come before the search for a third TAB, because second + 1 would wrap
    // to 0 and search the line from its start. A second TAB right after the first means an empty
    // sentence.
    if (second == first + 1 || second == std::string_view::npos
        || line.find('\t', second + 1) != std::string_view::npos)
        return std::nullopt;
    std::string_view translation = line.substr(second + 1);
    const std::size_t from = translation.find_first_not_of(' ');
    if (from == std::string_view::npos)
        return std::nullopt;
    // With a word "w", a sentence "e" and a translation " t ", the TABs are at 1 and 3, from is 1
    // and the length is 1 + 1 - 1 = 1. The word and the sentence are not trimmed, since they form
    // the lookup key.
    translation = translation.substr(from, translation.find_last_not_of(' ') + 1 - from);
    std::optional<std::u16string> word = Utf8ToUtf16(line.substr(0, first));
    std::optional<std::u16string> example = Utf8ToUtf16(line.substr(first + 1, second - first - 1));
    std::optional<std::u16string> text = Utf8ToUtf16(translation);
    if (!word || !example || !text)
        return std::nullopt;
    return TranslationLine{std::move(*word), std::move(*example), std::move(*text)};
}

Translations ReadTranslations(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<Translations>(vecPaths);
}
