/*
 * Parses lists of words with their kana readings, stores them per grammar word and matches them
 * against a text. AddText runs the second and third column of a line through ParseWordReadings and
 * stores both lists as one Entry. ReadingsIn picks the readings that apply to a given text, and
 * WithReadings builds on that result to write them into the text.
 */
#include "Readings.h"

#include "CompanionFile.h"
#include "Utf8.h"

#include <algorithm>

bool IsKana(std::u16string_view text)
{
    // all_of is true for an empty range, so without this check a pair such as "word=" would pass
    // with an empty reading.
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'\u3041' && c <= u'\u309F') || (c >= u'\u30A0' && c <= u'\u30FF');
    });
}

std::vector<WordReading> ParseWordReadings(std::u16string_view text)
{
    std::vector<WordReading> vecReadings;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(u' '), text.size());
        const std::u16string_view pair = text.substr(0, end);
        // The space goes with the pair, capped at the end for the last one. Two spaces in a row
        // yield an empty pair, which has no "=" and is passed over.
        text.remove_prefix(std::min(end + 1, text.size()));
        // The split is at the first "=", so a second one lands in the reading and makes IsKana
        // refuse the pair.
        const std::size_t eq = pair.find(u'=');
        if (eq == 0 || eq == std::u16string_view::npos)
            continue;
        const std::u16string_view reading = pair.substr(eq + 1);
        if (!IsKana(reading))
            continue;
        vecReadings.push_back({std::u16string(pair.substr(0, eq)), std::u16string(reading)});
    }
    return vecReadings;
}

const Readings::Entry* Readings::Find(std::u16string_view strGrammar) const
{
    const auto it = m_mapReadings.find(strGrammar);
    return it == m_mapReadings.end() ? nullptr : &it->second;
}

void Readings::Set(std::u16string strGrammar, Entry entry)
{
    m_mapReadings.insert_or_assign(std::move(strGrammar), std::move(entry));
}

void Readings::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        const auto fields = CompanionFields<3>(line);
        if (!fields)
            return;
        std::optional<std::u16string> word = Utf8ToUtf16((*fields)[0]);
        const std::optional<std::u16string> pattern = Utf8ToUtf16((*fields)[1]);
        const std::optional<std::u16string> sentence = Utf8ToUtf16((*fields)[2]);
        if (!word || !pattern || !sentence)
            return;
        // A column without usable pairs gives an empty list; the entry is still set and replaces
        // an earlier one of the same word.
        Set(std::move(*word), {ParseWordReadings(*pattern), ParseWordReadings(*sentence)});
    });
}

Readings ReadReadings(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<Readings>(vecPaths);
}

std::vector<WordReading> ReadingsIn(std::u16string_view strText, const std::vector<WordReading>& vecReadings)
{
    std::vector<std::pair<std::size_t, const WordReading*>> found;
    for (const WordReading& reading : vecReadings) {
        // Searching for an empty word would succeed at position 0, so it is ruled out first.
        const std::size_t at =
            reading.strWord.empty() ? std::u16string_view::npos : strText.find(reading.strWord);
        if (at != std::u16string_view::npos)
            found.emplace_back(at, &reading);
    }
    // Stability decides between words that start at the same place: the one listed first is kept,
    // and the other then falls to the overlap test below.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<WordReading> vecIn;
    std::size_t nEnd = 0; // readings never overlap: a later one inside an earlier word is left out
    for (const auto& [at, pReading] : found) {
        // With a two-unit word at 0, nEnd is 2: a word found at 1 is dropped, one found at 2 is
        // kept.
        if (at < nEnd)
            continue;
        vecIn.push_back(*pReading);
        nEnd = at + pReading->strWord.size();
    }
    return vecIn;
}

std::u16string WithReadings(std::u16string_view strText, const std::vector<WordReading>& vecReadings)
{
    std::u16string out;
    std::size_t nFrom = 0;
    for (const WordReading& reading : ReadingsIn(strText, vecReadings)) {
        // ReadingsIn returns the words in text order without overlap, so the search can go on from
        // the end of the previous word and copy the text between them unchanged.
        const std::size_t at = strText.find(reading.strWord, nFrom);
        if (at == std::u16string_view::npos)
            continue;
        const std::size_t nEnd = at + reading.strWord.size();
        out.append(strText.substr(nFrom, nEnd - nFrom));
        out += u'（';
        out += reading.strReading;
        out += u'）';
        nFrom = nEnd;
    }
    out.append(strText.substr(nFrom));
    return out;
}
