#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// An English translation of each entry's example sentence, keyed by the word
// and the sentence as the grammar file writes them: a sentence the learner
// edited has no translation, so none is ever shown beside another sentence.
// Shown in tool tips; never stored in the grammar file.
class Translations
{
public:
    // The translation of `strExample` as the example of `strGrammar`; null
    // when there is none.
    const std::u16string* Find(std::u16string_view strGrammar, std::u16string_view strExample) const;

    // A later translation of the same word and sentence replaces the earlier one.
    void Set(std::u16string strGrammar, std::u16string strExample, std::u16string strTranslation);

    // Adds the translations of one file's text: UTF-8, "grammar word<TAB>
    // example sentence<TAB>translation" per line; '#' lines and blank lines
    // are passed over and a malformed line is skipped.
    void AddText(std::string_view text);

    std::size_t size() const { return m_mapTranslations.size(); }
    bool empty() const { return m_mapTranslations.empty(); }

private:
    // By the word and the sentence joined by a TAB (which neither holds).
    std::unordered_map<std::u16string, std::u16string> m_mapTranslations;
};

struct TranslationLine
{
    std::u16string strGrammar;
    std::u16string strExample;
    std::u16string strTranslation;
};

// One line of a translations file (its final "\r" already gone): exactly two
// TABs between a word, a sentence and a translation that are not empty
// (blanks around the translation are dropped). nullopt for anything else or
// for text that is not UTF-8.
std::optional<TranslationLine> ParseTranslationLine(std::string_view line);

// The translations of every file in turn, a later file's translation
// replacing an earlier one; a file that is missing or cannot be read adds none.
Translations ReadTranslations(const std::vector<std::filesystem::path>& vecPaths);
