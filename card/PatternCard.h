#pragma once

#include "grammar/ConfusableGroups.h"
#include "grammar/ExampleSentences.h"
#include "grammar/GrammarRecord.h"
#include "grammar/Meanings.h"
#include "grammar/Neighbours.h"
#include "grammar/Readings.h"
#include "grammar/Translations.h"

#include <optional>
#include <string>
#include <vector>

// The learner's figures for one pattern, from the review log. Dates come as
// the window shows them.
struct PatternFigures
{
    int nAnswers = 0;
    int nRight = 0;
    int nMisses = 0;
    std::u16string strLastAnswer; // empty when never answered
    std::u16string strDue; // the day it is due; empty when not scheduled
    std::optional<double> dStability; // days
    std::optional<double> dRecall; // the chance of recall now, 0..1
};

// Everything the pattern window shows of one entry, in the order it shows it.
// A part without data (a learner's own entry, a sentence without readings)
// is empty and left out.
struct PatternCard
{
    struct Neighbour
    {
        std::u16string strWord;
        std::u16string strLine; // what sets it apart; empty when none is written
    };
    struct Example
    {
        std::u16string strText;
        std::u16string strTranslation;
        std::vector<WordReading> vecReadings; // those that stand in the text, in order
    };

    std::u16string strWord; // as the grammar file writes it
    std::u16string strCaption; // as the answer buttons show it, "~" for each comma
    std::vector<WordReading> vecWordReadings;
    int nLevel = 0;
    std::u16string strMeaning;
    std::u16string strOwnLine; // what sets the pattern itself apart, its first group's
    std::vector<std::vector<Neighbour>> vecGroups; // each group: the other words
    std::vector<Example> vecExamples; // the grammar file's own sentence first
    std::optional<PatternFigures> figures;
};

// What the card of `entry` holds, from the companions beside the grammar file.
struct PatternSources
{
    const Meanings* pMeanings = nullptr;
    const Translations* pTranslations = nullptr;
    const Readings* pReadings = nullptr;
    const ConfusableGroups* pGroups = nullptr;
    const Neighbours* pNeighbours = nullptr;
    const ExampleSentences* pSentences = nullptr;
};
PatternCard BuildPatternCard(const GrammarRecord& entry, const PatternSources& sources);

// The whole card as plain text, for the clipboard: readings after their words
// as "word（reading）", one part after the other.
std::u16string PatternCardText(const PatternCard& card);
