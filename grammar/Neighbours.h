#pragma once

#include "WordHash.h"
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What sets each word of a confusable group apart from the other words of
// that group, in a line of English, keyed by the word. A word in two groups
// has a line for each.
class Neighbours
{
public:
    struct Line
    {
        std::vector<std::u16string> vecOthers; // the group's other words
        std::u16string strLine;
    };

    // The word's lines in file order; empty when it has none.
    const std::vector<Line>& For(std::u16string_view strGrammar) const;

    // A later line for the same word and the same other words replaces the
    // earlier one.
    void Add(std::u16string strGrammar, Line line);

    // Adds the lines of one file's text: UTF-8, "grammar word<TAB>other words
    // joined by " / "<TAB>line" per line; '#' lines and blank lines are passed
    // over and a malformed line is skipped.
    void AddText(std::string_view text);

private:
    std::unordered_map<std::u16string, std::vector<Line>, WordHash, std::equal_to<>> m_mapLines;
};

Neighbours ReadNeighbours(const std::vector<std::filesystem::path>& vecPaths);
