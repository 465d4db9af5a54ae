#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// zettelkram-check's warnings about the files beside the grammar file: words
// that name no entry (a typo, or an entry renamed since) and lines the
// program skips.
struct CompanionWarning
{
    std::size_t nLine = 0; // 1-based, every line of the file counted
    std::string strText; // UTF-8
};

// Whether a word is the grammar word of some entry of the grammar file.
using IsEntryWord = std::function<bool(std::u16string_view strWord)>;

// A groups file's text: lines skipped as malformed or too long, and group
// words that name no entry.
std::vector<CompanionWarning> CheckConfusableText(std::string_view text, const IsEntryWord& isEntryWord);

// A meanings file's text: lines skipped as malformed or too long, and
// meanings whose word names no entry.
std::vector<CompanionWarning> CheckMeaningsText(std::string_view text, const IsEntryWord& isEntryWord);

// A translations file's text: lines skipped as malformed or too long, and
// translations whose word names no entry.
std::vector<CompanionWarning> CheckTranslationsText(std::string_view text, const IsEntryWord& isEntryWord);
