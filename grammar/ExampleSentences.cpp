/*
 * Collects example sentences by grammar word and hands them out as lists. ReadExampleSentences
 * passes each file's text to AddText, which parses it line by line and gives the good lines to
 * Add. Later files therefore renew sentences that earlier ones brought.
 */
#include "ExampleSentences.h"

#include "CompanionFile.h"
#include "Utf8.h"

#include <algorithm>

const std::vector<ExampleSentences::Sentence>& ExampleSentences::For(std::u16string_view strGrammar) const
{
    // One shared empty list lets a reference be returned for an unknown word without adding that
    // word to the map.
    static const std::vector<Sentence> kNone;
    const auto it = m_mapSentences.find(strGrammar);
    return it == m_mapSentences.end() ? kNone : it->second;
}

void ExampleSentences::Add(std::u16string strGrammar, Sentence sentence)
{
    std::vector<Sentence>& vec = m_mapSentences[std::move(strGrammar)];
    // Only the sentence text decides what is a repeat. The renewed sentence keeps its place in the
    // list, and m_nSentences stays as it is.
    const auto it = std::find_if(vec.begin(), vec.end(),
                                 [&](const Sentence& s) { return s.strText == sentence.strText; });
    if (it != vec.end()) {
        *it = std::move(sentence);
        return;
    }
    vec.push_back(std::move(sentence));
    ++m_nSentences;
}

void ExampleSentences::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        if (std::optional<ExampleSentenceLine> parsed = ParseExampleSentenceLine(line))
            Add(std::move(parsed->strGrammar), std::move(parsed->sentence));
    });
}

std::optional<ExampleSentenceLine> ParseExampleSentenceLine(std::string_view line)
{
    std::string_view fields[4];
    int nFields = 0;
    // A line of three fields leaves at its third pass with nFields at 3. A TAB behind the fourth
    // field means a fifth, even an empty one, and refuses the line.
    while (nFields < 4) {
        const std::size_t tab = line.find('\t');
        fields[nFields++] = line.substr(0, tab);
        if (tab == std::string_view::npos) {
            line = {};
            break;
        }
        line.remove_prefix(tab + 1);
        if (nFields == 4)
            return std::nullopt; // a fifth field
    }
    if (nFields < 3)
        return std::nullopt;
    // Cuts spaces at both ends only: "  a b " has first 2 and last 4, so three characters remain.
    // A field of nothing but spaces becomes empty and is refused below.
    const auto trimmed = [](std::string_view s) {
        const std::size_t first = s.find_first_not_of(' ');
        return first == std::string_view::npos ? std::string_view()
                                               : s.substr(first, s.find_last_not_of(' ') + 1 - first);
    };
    // The grammar word is not trimmed, so a space beside it becomes part of the key that For must
    // match.
    std::optional<std::u16string> word = Utf8ToUtf16(fields[0]);
    std::optional<std::u16string> sentence = Utf8ToUtf16(trimmed(fields[1]));
    std::optional<std::u16string> translation = Utf8ToUtf16(trimmed(fields[2]));
    const std::optional<std::u16string> readings = Utf8ToUtf16(nFields == 4 ? fields[3] : std::string_view());
    // Readings may be empty, but readings that are not UTF-8 refuse the whole line.
    if (!word || !sentence || !translation || !readings || word->empty() || sentence->empty()
        || translation->empty())
        return std::nullopt;
    return ExampleSentenceLine{std::move(*word),
                               {std::move(*sentence), std::move(*translation), ParseWordReadings(*readings)}};
}

ExampleSentences ReadExampleSentences(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<ExampleSentences>(vecPaths);
}
