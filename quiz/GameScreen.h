#pragma once

#include "grammar/FormatInt.h" // the numbers of the heads-up display
#include "grammar/GrammarRecord.h" // AnswerCaption

#include <array>
#include <string>
#include <string_view>
#include <vector>

class ExampleSentences;

// What the two game screens show, computed without any drawing library.

// What the game blanks of a grammar word: the word itself, or for a word with
// a comma (a pattern of two parts) its first two comma-separated tokens;
// leading and repeated commas are skipped and a third token is left alone.
// An empty word has no part.
struct GrammarWordParts
{
    std::array<std::u16string_view, 2> parts;
    int nCount = 0;
    bool bTwoPart = false; // the word had a comma
};
GrammarWordParts SplitGrammarWord(std::u16string_view strWord);

// The sentence with its grammar word blanked out. A word with a comma names
// two parts: each occurrence of its first two comma-separated tokens becomes
// "___"; any other word becomes "______" wherever it occurs. Occurrences are
// found left to right without overlap; an empty word or token blanks nothing.
std::u16string BlankGrammarWord(std::u16string_view strWord, std::u16string strSentence);

// The entry's other sentences in `sentences` that the game can blank: those
// that are not its own example and that hold its word, in their order.
std::vector<std::u16string> OtherBlankableSentences(const GrammarRecord& entry,
                                                    const ExampleSentences& sentences);

// The HUD's level line from the panel's checked radio button (1, 2 or 0).
std::u16string LevelLine(int nLevelChecked);

// Rows cut off the top of the castle picture for the lives the castle shows:
// 3 -> 0, 2 -> 32, 1 -> 80, 0 -> the whole picture, anything else -> 0.
int CastleCut(int nLifeShown, int nCastleHeight);
