#pragma once

#include "WordHash.h"
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A word of a pattern or a sentence with its reading in kana, drawn above it.
struct WordReading
{
    std::u16string strWord; // as it stands in its text
    std::u16string strReading;
};

// "word=reading word=reading": the readings of one text, space separated.
// Pairs without "=", with an empty side or whose reading is not kana are
// passed over.
std::vector<WordReading> ParseWordReadings(std::u16string_view text);

// Whether every character is hiragana, katakana or the long-vowel mark.
bool IsKana(std::u16string_view text);

// The readings of the hard words of the patterns and of the grammar file's
// own example sentences, keyed by the grammar word. A sentence reading is
// only ever shown where its word stands in the sentence shown: a sentence the
// learner edited keeps those of its words that are still there.
class Readings
{
public:
    struct Entry
    {
        std::vector<WordReading> vecPattern;
        std::vector<WordReading> vecSentence;
    };

    // The readings of a grammar word; null when it has none.
    const Entry* Find(std::u16string_view strGrammar) const;

    // A later line of the same word replaces the earlier one.
    void Set(std::u16string strGrammar, Entry entry);

    // Adds the readings of one file's text: UTF-8, "grammar word<TAB>pattern
    // readings<TAB>sentence readings" per line; '#' lines and blank lines are
    // passed over and a malformed line is skipped.
    void AddText(std::string_view text);

    std::size_t size() const { return m_mapReadings.size(); }

private:
    std::unordered_map<std::u16string, Entry, WordHash, std::equal_to<>> m_mapReadings;
};

Readings ReadReadings(const std::vector<std::filesystem::path>& vecPaths);

// The readings of `vecReadings` whose word stands in `strText`, in the order
// they stand there (each at its first place; a word not found is left out).
std::vector<WordReading> ReadingsIn(std::u16string_view strText, const std::vector<WordReading>& vecReadings);

// The text with each reading after its word, as "word（reading）", for tool
// tips and the card's plain text.
std::u16string WithReadings(std::u16string_view strText, const std::vector<WordReading>& vecReadings);
