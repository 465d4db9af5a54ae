#pragma once

#include "WordHash.h"
#include "Readings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The example sentences a pattern has beside the grammar file's own one,
// each with its English translation and the readings of its hard words, keyed
// by the grammar word. The review asks them in turn; the pattern window shows
// them all.
class ExampleSentences
{
public:
    struct Sentence
    {
        std::u16string strText;
        std::u16string strTranslation;
        std::vector<WordReading> vecReadings;
    };

    // The sentences of a grammar word in file order; empty when it has none.
    const std::vector<Sentence>& For(std::u16string_view strGrammar) const;

    // A sentence that the word has already is not added again (its
    // translation and readings are renewed).
    void Add(std::u16string strGrammar, Sentence sentence);

    // Adds the sentences of one file's text: UTF-8, "grammar word<TAB>
    // sentence<TAB>translation<TAB>readings" per line, the readings field
    // optional; '#' lines and blank lines are passed over and a malformed
    // line is skipped.
    void AddText(std::string_view text);

    std::size_t size() const { return m_nSentences; }

private:
    std::unordered_map<std::u16string, std::vector<Sentence>, WordHash, std::equal_to<>> m_mapSentences;
    std::size_t m_nSentences = 0;
};

struct ExampleSentenceLine
{
    std::u16string strGrammar;
    ExampleSentences::Sentence sentence;
};

// One line of a sentences file (its final "\r" already gone): a word, a
// sentence and a translation that are not empty, then readings or nothing.
// nullopt for anything else or for text that is not UTF-8.
std::optional<ExampleSentenceLine> ParseExampleSentenceLine(std::string_view line);

ExampleSentences ReadExampleSentences(const std::vector<std::filesystem::path>& vecPaths);
