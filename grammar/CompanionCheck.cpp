/*
 * Checks the text of a groups, meanings or translations file and returns its warnings in line
 * order. Each check has ForEachCompanionLine split the text, parses the line, then asks the
 * caller's isEntryWord about the words it holds. Nothing is kept between calls, so the three
 * checks can run in any order.
 */
#include "CompanionCheck.h"

#include "CompanionFile.h"
#include "ConfusableGroups.h"
#include "Meanings.h"
#include "Translations.h"
#include "Utf8.h"

#include <algorithm>

namespace {

std::string Quoted(std::u16string_view word)
{
    return "\"" + Utf16ToUtf8(word) + "\"";
}

} // namespace

std::vector<CompanionWarning> CheckConfusableText(std::string_view text, const IsEntryWord& isEntryWord)
{
    std::vector<CompanionWarning> warnings;
    ForEachCompanionLine(
        text,
        [&](std::size_t nLine, std::string_view line) {
            // ConfusableLineWords gives an empty list for bad UTF-8, so without this test such a
            // line would be reported as a group with too few words.
            if (!Utf8ToUtf16(line)) {
                warnings.push_back({nLine, "the line is not UTF-8 and is skipped"});
                return;
            }
            std::vector<std::u16string> words = ConfusableLineWords(line);
            // Runs before the sort, so the warnings follow the line's own word order; an unknown
            // word written twice is reported twice.
            for (const std::u16string& word : words) {
                if (!isEntryWord(word))
                    warnings.push_back({nLine, "the group word " + Quoted(word) + " names no entry"});
            }
            // std::unique drops only neighbouring repeats, hence the sort. "a, a, b" leaves two
            // words and passes; "a, a" leaves one and is reported. Words that name no entry still
            // count here.
            std::sort(words.begin(), words.end());
            if (std::unique(words.begin(), words.end()) - words.begin() < 2)
                warnings.push_back({nLine, "a group needs two different words; the line is skipped"});
        },
        [&](std::size_t nLine) {
            warnings.push_back({nLine, CompanionLongLineWarning()});
        });
    return warnings;
}

std::vector<CompanionWarning> CheckMeaningsText(std::string_view text, const IsEntryWord& isEntryWord)
{
    std::vector<CompanionWarning> warnings;
    ForEachCompanionLine(
        text,
        [&](std::size_t nLine, std::string_view line) {
            const std::optional<MeaningLine> parsed = ParseMeaningLine(line);
            // An unparsed line has no word to look up, so it gets this one warning and isEntryWord
            // is not asked.
            if (!parsed)
                warnings.push_back(
                    {nLine, "the line is not \"grammar word<TAB>meaning\" in UTF-8 and is skipped"});
            else if (!isEntryWord(parsed->strGrammar))
                warnings.push_back(
                    {nLine, "the meaning's word " + Quoted(parsed->strGrammar) + " names no entry"});
        },
        [&](std::size_t nLine) {
            warnings.push_back({nLine, CompanionLongLineWarning()});
        });
    return warnings;
}

std::vector<CompanionWarning> CheckTranslationsText(std::string_view text, const IsEntryWord& isEntryWord)
{
    std::vector<CompanionWarning> warnings;
    ForEachCompanionLine(
        text,
        [&](std::size_t nLine, std::string_view line) {
            const std::optional<TranslationLine> parsed = ParseTranslationLine(line);
            if (!parsed)
                warnings.push_back(
                    {nLine,
                     "the line is not \"grammar word<TAB>example<TAB>translation\" in UTF-8 and is skipped"});
            else if (!isEntryWord(parsed->strGrammar))
                warnings.push_back(
                    {nLine, "the translation's word " + Quoted(parsed->strGrammar) + " names no entry"});
        },
        [&](std::size_t nLine) {
            // A line over the limit comes here instead of to the parser, so it yields a single
            // warning.
            warnings.push_back({nLine, CompanionLongLineWarning()});
        });
    return warnings;
}
