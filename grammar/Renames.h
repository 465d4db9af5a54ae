#pragma once

#include "WordHash.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Grammar words renamed since a file was made: old word -> current word, as
// renames.tsv lists them. The schedule carries a log's answers to an old
// word over to its entry, and the merge of a shipped file finds the entry
// again under its new word.
class Renames
{
public:
    // The word `strOld` was renamed to; null when the table does not rename it.
    const std::u16string* Find(std::u16string_view strOld) const;

    // The first word, following renames of renames from `strOld`, that
    // `isEntryWord` takes (the word of an entry of the file at hand); null
    // when there is none, also for renames that go round in a loop.
    const std::u16string* FindEntryWord(std::u16string_view strOld,
                                        const std::function<bool(std::u16string_view)>& isEntryWord) const;

    // A later line for the same old word replaces the earlier one.
    void Set(std::u16string strOld, std::u16string strCurrent);

    // Adds the renames of one file's text: UTF-8, "old word<TAB>current word"
    // per line; '#' lines and blank lines are passed over and a malformed
    // line is skipped.
    void AddText(std::string_view text);

    std::size_t size() const { return m_mapRenames.size(); }
    bool empty() const { return m_mapRenames.empty(); }

private:
    std::unordered_map<std::u16string, std::u16string, WordHash, std::equal_to<>> m_mapRenames;
};

struct RenameLine
{
    std::u16string strOld;
    std::u16string strCurrent;
};

// One line of a renames file (its final "\r" already gone): exactly one TAB
// between two words that are not empty and differ, both kept unit for unit
// as the grammar file writes them. nullopt for anything else or for text
// that is not UTF-8.
std::optional<RenameLine> ParseRenameLine(std::string_view line);

// The renames of every file in turn; a file that is missing or cannot be
// read adds none.
Renames ReadRenames(const std::vector<std::filesystem::path>& vecPaths);
