#pragma once

#include "WordHash.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Groups of grammar words that can stand in each other's sentences
// (synonyms, spelling variants, near-synonyms one sentence cannot tell
// apart). The game never offers a word of the right word's group as a wrong
// answer. A word may stand in several groups; words are compared unit for
// unit, as the grammar file writes them.
class ConfusableGroups
{
public:
    // Adds one group. Fewer than two different words make no group.
    void AddGroup(const std::vector<std::u16string>& vecWords);

    // Adds the groups of one file's text: UTF-8, one group per line, the
    // words separated by TAB; '#' lines and blank lines are passed over, and
    // a line that is not UTF-8 or holds fewer than two words is skipped.
    void AddText(std::string_view text);

    // True when both are the same word or stand together in some group.
    bool AreConfusable(std::u16string_view a, std::u16string_view b) const;

    // The groups `word` stands in, each with all its words in file order.
    std::vector<const std::vector<std::u16string>*> GroupsOf(std::u16string_view word) const;

    // Every group with all its words, in the order the groups were added.
    const std::vector<std::vector<std::u16string>>& Groups() const { return m_vecGroupWords; }

    std::size_t GroupCount() const { return m_nGroups; }
    bool empty() const { return m_nGroups == 0; }

private:
    // Each word's groups, ascending.
    std::unordered_map<std::u16string, std::vector<std::uint32_t>, WordHash, std::equal_to<>> m_mapGroups;
    std::vector<std::vector<std::u16string>> m_vecGroupWords; // by group number
    std::uint32_t m_nGroups = 0;
};

// The words of one line of a groups file (its final "\r" already gone), empty
// TAB fields passed over; empty when the line is not valid UTF-8.
std::vector<std::u16string> ConfusableLineWords(std::string_view line);

// The groups of every file in turn, merged; a file that is missing or cannot
// be read adds none.
ConfusableGroups ReadConfusableGroups(const std::vector<std::filesystem::path>& vecPaths);
