/*
 * Checks the text of the three study companion files and gathers warnings with their line numbers.
 * EachLine does the common work: it decodes a line, splits it at its TABs and hands the fields to
 * the file's own check. Each check first tests the line's shape, then whether its word names an
 * entry, and leaves the line at the first of these that fails, so one mistake does not set off a
 * string of others. The neighbours check also remembers its lines and compares them with the
 * groups once the text is read.
 */
#include "StudyCompanionCheck.h"

#include "grammar/CompanionFile.h"
#include "grammar/ExampleSentences.h"
#include "grammar/Neighbours.h"
#include "grammar/Readings.h"
#include "grammar/Utf8.h"
#include "quiz/GameScreen.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

std::string Quoted(std::u16string_view text)
{
    return "\"" + Utf16ToUtf8(text) + "\"";
}

// The raw "word=reading" pairs of a field, so that a reading that is not
// kana is named rather than dropped.
std::vector<std::pair<std::u16string, std::u16string>> RawPairs(std::u16string_view text)
{
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    while (!text.empty()) {
        // Without a further space find gives npos, which the minimum turns into the end of the
        // text, so the last pair is taken like the others.
        const std::size_t end = std::min(text.find(u' '), text.size());
        const std::u16string_view pair = text.substr(0, end);
        // Steps over the space too, but not beyond the end, which remove_prefix does not allow.
        // Two spaces in a row yield an empty pair, skipped below.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (pair.empty())
            continue;
        // Splits at the first equals sign: "a=b=c" gives the word "a" and the reading "b=c". A
        // pair with no sign is kept as a word with an empty reading, so that it still gets
        // checked.
        const std::size_t eq = pair.find(u'=');
        pairs.emplace_back(std::u16string(pair.substr(0, eq == std::u16string_view::npos ? pair.size() : eq)),
                           eq == std::u16string_view::npos ? u"" : std::u16string(pair.substr(eq + 1)));
    }
    return pairs;
}

void CheckPairs(std::size_t nLine, std::u16string_view field, std::u16string_view where,
                const std::function<bool(std::u16string_view)>& stands,
                std::vector<CompanionWarning>& warnings)
{
    // A pair gets at most one warning, the reading's script before the word's place. An empty word
    // is refused before the search, because an empty text is found in every sentence.
    for (const auto& [word, reading] : RawPairs(field)) {
        if (!IsKana(reading))
            warnings.push_back(
                {nLine, "the reading " + Quoted(reading) + " of " + Quoted(word) + " is not kana"});
        else if (word.empty() || !stands(word))
            warnings.push_back(
                {nLine, "the read word " + Quoted(word) + " does not stand in " + Utf16ToUtf8(where)});
    }
}

// Empty fields are kept, so the checks can count on positions: "a<TAB>b<TAB>" gives three fields,
// the last one empty. Even an empty line gives one field, which makes f[0] valid in every check.
std::vector<std::u16string> Fields(std::u16string_view line)
{
    std::vector<std::u16string> fields;
    for (;;) {
        const std::size_t tab = line.find(u'\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::u16string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

template <typename Fn>
std::vector<CompanionWarning> EachLine(std::string_view text, Fn&& fn)
{
    std::vector<CompanionWarning> warnings;
    // Both callbacks add to the same list, so warnings about unreadable or overlong lines stand
    // among those of the checks in the order the lines are met.
    ForEachCompanionLine(
        text,
        [&](std::size_t nLine, std::string_view line) {
            // A line that does not decode stops here, and the checks see only valid text.
            const std::optional<std::u16string> units = Utf8ToUtf16(line);
            if (!units) {
                warnings.push_back({nLine, "the line is not UTF-8 and is skipped"});
                return;
            }
            fn(nLine, Fields(*units), warnings);
        },
        [&](std::size_t nLine) {
            warnings.push_back({nLine, CompanionLongLineWarning()});
        });
    return warnings;
}

} // namespace

std::vector<CompanionWarning> CheckSentencesText(std::string_view text, const StudyCheckContext& context)
{
    return EachLine(
        text,
        [&](std::size_t nLine, const std::vector<std::u16string>& f,
            std::vector<CompanionWarning>& warnings) {
            // The readings may be left out, giving three fields, or be empty as a fourth. The
            // other three must have text.
            if (f.size() < 3 || f.size() > 4 || f[0].empty() || f[1].empty() || f[2].empty()) {
                warnings.push_back({nLine,
                                    "the line is not \"grammar word<TAB>sentence<TAB>translation<TAB>"
                                    "readings\" and is skipped"});
                return;
            }
            if (!context.isEntryWord(f[0])) {
                warnings.push_back({nLine, "the sentence's word " + Quoted(f[0]) + " names no entry"});
                return;
            }
            // As a review takes a sentence: when the game's blanking changes it.
            const std::u16string blanked = BlankGrammarWord(f[0], f[1]);
            // An unchanged sentence is the sign that the blanking found nothing. This is tested
            // before the width, which is only of interest for a sentence that can be asked.
            if (blanked == f[1]) {
                warnings.push_back({nLine,
                                    "the game finds no " + Quoted(f[0])
                                        + " to blank in the sentence, so it "
                                          "is never asked"});
                return;
            }
            if (context.pFont) {
                // Measures the blanked text and not the full sentence, since the blank may be
                // wider or narrower than the pattern it replaces. A width of exactly 587 still
                // fits.
                const double dWidth = context.pFont->Width(blanked, kGameLargeFontPixels);
                if (dWidth > kPlayFieldWidth)
                    warnings.push_back({nLine,
                                        "the sentence, blanked, is " + std::to_string(std::lround(dWidth))
                                            + " px wide in the game's font and runs past the play field ("
                                            + std::to_string(static_cast<int>(kPlayFieldWidth)) + " px)"});
            }
            // The words are looked for in the full sentence, because a reading may belong to the
            // very pattern that the blanking takes out.
            if (f.size() == 4)
                CheckPairs(
                    nLine, f[3], u"the sentence",
                    [&](std::u16string_view word) { return f[1].find(word) != std::u16string::npos; },
                    warnings);
        });
}

std::vector<CompanionWarning> CheckReadingsText(std::string_view text, const StudyCheckContext& context)
{
    return EachLine(
        text,
        [&](std::size_t nLine, const std::vector<std::u16string>& f,
            std::vector<CompanionWarning>& warnings) {
            // Both TABs are required even when one kind of reading is missing. An empty readings
            // field passes and simply yields no pairs.
            if (f.size() != 3 || f[0].empty()) {
                warnings.push_back({nLine,
                                    "the line is not \"grammar word<TAB>pattern readings<TAB>sentence "
                                    "readings\" and is skipped"});
                return;
            }
            if (!context.isEntryWord(f[0])) {
                warnings.push_back({nLine, "the readings' word " + Quoted(f[0]) + " names no entry"});
                return;
            }
            // The grammar word is itself the pattern, so its readings are looked up in the line's
            // first field.
            CheckPairs(
                nLine, f[1], u"the pattern",
                [&](std::u16string_view word) { return f[0].find(word) != std::u16string::npos; }, warnings);
            // The callback may be unset or may know no sentence for the word. In either case the
            // third field is left unchecked, its kana included.
            const std::u16string* pSentence = context.entrySentence ? context.entrySentence(f[0]) : nullptr;
            if (pSentence)
                CheckPairs(
                    nLine, f[2], u"the entry's sentence",
                    [&](std::u16string_view word) { return pSentence->find(word) != std::u16string::npos; },
                    warnings);
        });
}

std::vector<CompanionWarning> CheckNeighboursText(std::string_view text, const StudyCheckContext& context)
{
    // The others are held as a set, so "B / C" and "C / B" count as the same line. A word may have
    // several lines, one for each group it belongs to.
    std::set<std::pair<std::u16string, std::set<std::u16string>>> lines; // word, the others it names
    std::vector<CompanionWarning> warnings = EachLine(
        text,
        [&](std::size_t nLine, const std::vector<std::u16string>& f, std::vector<CompanionWarning>& out) {
            // A third field made up only of spaces counts as missing, as it tells nothing about
            // the difference.
            if (f.size() != 3 || f[0].empty() || f[1].empty()
                || f[2].find_first_not_of(u' ') == std::u16string::npos) {
                out.push_back({nLine,
                               "the line is not \"grammar word<TAB>other words<TAB>what sets it apart\" "
                               "and is skipped"});
                return;
            }
            if (!context.isEntryWord(f[0])) {
                out.push_back({nLine, "the neighbour line's word " + Quoted(f[0]) + " names no entry"});
                return;
            }
            std::set<std::u16string> others;
            std::u16string_view rest = f[1];
            while (!rest.empty()) {
                // Only a slash with a space on each side separates: "A / B/C" names "A" and "B/C".
                // The 3 below is the separator's length, limited at the end of the field.
                const std::size_t sep = std::min(rest.find(u" / "), rest.size());
                if (sep != 0)
                    others.emplace(rest.substr(0, sep));
                rest.remove_prefix(std::min(sep + 3, rest.size()));
            }
            // Without groups there is nothing to compare with, and both this test and the one
            // after the reading are left out.
            if (context.pGroups) {
                for (const std::u16string& other : others) {
                    if (!context.pGroups->AreConfusable(f[0], other))
                        out.push_back({nLine, Quoted(f[0]) + " and " + Quoted(other) + " share no group"});
                }
            }
            // The set is moved away here, so this must stay after the loop that reads it. A line
            // is remembered even when it drew a group warning.
            lines.emplace(f[0], std::move(others));
        });
    // Waits until all lines are read, since the line for a word may stand anywhere in the file.
    if (context.pGroups) {
        for (const std::vector<std::u16string>& group : context.pGroups->Groups()) {
            for (const std::u16string& word : group) {
                // Group words that name no entry need no line of their own, though they still
                // count among the others that an entry's line has to name.
                if (!context.isEntryWord(word))
                    continue;
                // What a full line must name is the group without the word itself. In a group of
                // A, B and C, the line for A has to name B and C, and one that names only B leaves
                // A reported.
                std::set<std::u16string> others(group.begin(), group.end());
                others.erase(word);
                if (!lines.count({word, others}))
                    warnings.push_back({0,
                                        "no line says what sets " + Quoted(word) + " apart in its group with "
                                            + Utf16ToUtf8(group[group[0] == word ? 1 : 0]) + " ("
                                            + std::to_string(group.size()) + " words)"});
            }
        }
    }
    return warnings;
}
