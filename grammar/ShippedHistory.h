#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// A level as history.tsv and the merge's steps write it: its digits.
std::u16string LevelText(std::int32_t nLevel);

// Every (grammar word, level, example sentence) that a release of the grammar
// file shipped, as history.tsv lists them. A learner's copy made before the
// program kept the shipped file it came from has nothing else to tell an
// untouched sentence from one the learner wrote: a sentence or level that
// some release shipped for the word is taken as untouched.
class ShippedHistory
{
public:
    // Some release shipped this sentence for this word.
    bool HasExample(std::u16string_view strGrammar, std::u16string_view strExample) const;
    // Some release shipped this word at this level.
    bool HasLevel(std::u16string_view strGrammar, std::int32_t nLevel) const;

    void Add(std::u16string_view strGrammar, std::int32_t nLevel, std::u16string_view strExample);

    // Adds the lines of one file's text: UTF-8, "word<TAB>level<TAB>example"
    // per line; '#' lines and blank lines are passed over and a malformed
    // line is skipped.
    void AddText(std::string_view text);

    bool empty() const { return m_setExamples.empty(); }

private:
    // Word and sentence (or word and level, as decimal text) joined by a TAB,
    // which neither a word nor a sentence of the file holds.
    std::unordered_set<std::u16string> m_setExamples;
    std::unordered_set<std::u16string> m_setLevels;
};

struct HistoryLine
{
    std::u16string strGrammar;
    std::int32_t nLevel = 0;
    std::u16string strExample;
};

// One line of a history file (its final "\r" already gone): a word, a level
// (decimal digits) and a sentence, none empty, separated by exactly two TABs.
// nullopt for anything else or for text that is not UTF-8.
std::optional<HistoryLine> ParseHistoryLine(std::string_view line);

// The history in the file; empty when it is missing or cannot be read.
ShippedHistory ReadShippedHistory(const std::filesystem::path& path);
