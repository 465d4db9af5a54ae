#pragma once

#include "WordHash.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What each grammar word means, in a line of English, keyed by the word as the
// grammar file writes it. Shown beside the entries; never stored in the
// grammar file.
class Meanings
{
public:
    // The meaning of a word; null when it has none.
    const std::u16string* Find(std::u16string_view strGrammar) const;

    // A later meaning of the same word replaces the earlier one.
    void Set(std::u16string strGrammar, std::u16string strMeaning);

    // Adds the meanings of one file's text: UTF-8, "grammar word<TAB>meaning"
    // per line; '#' lines and blank lines are passed over and a malformed
    // line is skipped.
    void AddText(std::string_view text);

    std::size_t size() const { return m_mapMeanings.size(); }
    bool empty() const { return m_mapMeanings.empty(); }

private:
    std::unordered_map<std::u16string, std::u16string, WordHash, std::equal_to<>> m_mapMeanings;
};

struct MeaningLine
{
    std::u16string strGrammar;
    std::u16string strMeaning;
};

// One line of a meanings file (its final "\r" already gone): exactly one TAB
// between a word and a meaning that are not empty (blanks around the meaning
// are dropped). nullopt for anything else or for text that is not UTF-8.
std::optional<MeaningLine> ParseMeaningLine(std::string_view line);

// The meanings of every file in turn, a later file's meaning of a word
// replacing an earlier one; a file that is missing or cannot be read adds none.
Meanings ReadMeanings(const std::vector<std::filesystem::path>& vecPaths);
