#pragma once

#include "FontWidths.h"
#include "grammar/CompanionCheck.h"
#include "grammar/ConfusableGroups.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// zettelkram-check's warnings about the files the pattern window and the
// review read: the example sentences, the readings and what sets neighbours
// apart.
struct StudyCheckContext
{
    IsEntryWord isEntryWord;
    // The grammar file's own sentence of a word; null when the word names no
    // entry or its sentences are not known.
    std::function<const std::u16string*(std::u16string_view strWord)> entrySentence;
    const ConfusableGroups* pGroups = nullptr; // the groups beside the grammar file; null for none
    const FontWidths* pFont = nullptr; // the game's font; null when it cannot be read
};

// The widest a sentence may be, blanked as the game blanks it, in the game's
// large font (19 px at 96 dpi): it starts at x 25 and ends before x 612.
inline constexpr double kPlayFieldWidth = 587;
inline constexpr double kGameLargeFontPixels = 19;

// Sentences file: lines skipped as malformed, words that name no entry,
// sentences in which the game's blanking finds no pattern (never asked),
// sentences wider than the play field, and readings whose word does not
// stand in the sentence or whose reading is not kana.
std::vector<CompanionWarning> CheckSentencesText(std::string_view text, const StudyCheckContext& context);

// Readings file: lines skipped as malformed, words that name no entry, and
// readings whose word stands neither in the pattern nor in its sentence, or
// whose reading is not kana.
std::vector<CompanionWarning> CheckReadingsText(std::string_view text, const StudyCheckContext& context);

// Neighbours file: lines skipped as malformed, words that name no entry or
// that share no group with the words the line names, and every word of every
// group without its line.
std::vector<CompanionWarning> CheckNeighboursText(std::string_view text, const StudyCheckContext& context);
