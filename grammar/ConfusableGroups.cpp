/*
 * Stores groups of words under running numbers and answers which words share a group. AddText cuts
 * a file's text into lines and passes their words to AddGroup, which writes both the word lists by
 * number and the map from each word to its numbers. AreConfusable compares two words' number
 * lists, while GroupsOf turns one word's numbers back into word lists.
 */
#include "ConfusableGroups.h"

#include "CompanionFile.h"
#include "Utf8.h"

#include <algorithm>

void ConfusableGroups::AddGroup(const std::vector<std::u16string>& vecWords)
{
    // The views borrow the caller's strings, so sorting and removing repeats copies no text.
    std::vector<std::u16string_view> words(vecWords.begin(), vecWords.end());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // Leaving before a number is taken keeps m_nGroups equal to the size of m_vecGroupWords, which
    // GroupsOf indexes by group number.
    if (words.size() < 2)
        return;
    const std::uint32_t nGroup = m_nGroups++;
    // Each group's words in the order they were given, for the pattern window.
    std::vector<std::u16string> ordered;
    for (const std::u16string& word : vecWords) {
        if (std::find(ordered.begin(), ordered.end(), word) == ordered.end())
            ordered.push_back(word);
    }
    m_vecGroupWords.push_back(std::move(ordered));
    // Going through the list without repeats enters nGroup once per word, even when the line names
    // a word twice.
    for (std::u16string_view word : words) {
        auto it = m_mapGroups.find(word);
        if (it == m_mapGroups.end())
            it = m_mapGroups.emplace(std::u16string(word), std::vector<std::uint32_t>{}).first;
        // Group numbers only grow, so each word's list stays ascending.
        it->second.push_back(nGroup);
    }
}

void ConfusableGroups::AddText(std::string_view text)
{
    ForEachCompanionLine(text,
                         [this](std::size_t, std::string_view line) { AddGroup(ConfusableLineWords(line)); });
}

std::vector<const std::vector<std::u16string>*> ConfusableGroups::GroupsOf(std::u16string_view word) const
{
    std::vector<const std::vector<std::u16string>*> groups;
    if (const auto it = m_mapGroups.find(word); it != m_mapGroups.end()) {
        // The pointers aim into m_vecGroupWords, so they hold only until an AddGroup makes that
        // vector grow.
        for (const std::uint32_t nGroup : it->second)
            groups.push_back(&m_vecGroupWords[nGroup]);
    }
    return groups;
}

bool ConfusableGroups::AreConfusable(std::u16string_view a, std::u16string_view b) const
{
    // A word matches itself even when it stands in no group.
    if (a == b)
        return true;
    const auto itA = m_mapGroups.find(a);
    if (itA == m_mapGroups.end())
        return false;
    const auto itB = m_mapGroups.find(b);
    if (itB == m_mapGroups.end())
        return false;
    // Two short ascending lists: walk them together.
    const std::vector<std::uint32_t>& ga = itA->second;
    const std::vector<std::uint32_t>& gb = itB->second;
    // The smaller number cannot occur later in the other list, so its side moves on. With {0, 3}
    // and {2, 3}, 0 is passed, then 2, and 3 matches.
    for (std::size_t i = 0, j = 0; i < ga.size() && j < gb.size();) {
        if (ga[i] == gb[j])
            return true;
        if (ga[i] < gb[j])
            ++i;
        else
            ++j;
    }
    return false;
}

std::vector<std::u16string> ConfusableLineWords(std::string_view line)
{
    std::vector<std::u16string> words;
    const std::optional<std::u16string> units = Utf8ToUtf16(line);
    if (!units)
        return words;
    std::u16string_view rest = *units;
    while (true) {
        const std::size_t tab = rest.find(u'\t');
        // Without a further TAB, tab is npos and substr takes the whole rest, so the last word
        // needs no case of its own.
        const std::u16string_view word = rest.substr(0, tab);
        if (!word.empty())
            words.emplace_back(word);
        if (tab == std::u16string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
    }
    return words;
}

ConfusableGroups ReadConfusableGroups(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<ConfusableGroups>(vecPaths);
}
