/*
 * Gathers what the companion sources know about one grammar entry into a card, and turns such a
 * card into plain text. Building comes first and copies the texts it finds into the card; the text
 * step reads only the card, so it needs none of the sources. The learner's figures are not filled
 * in here: a caller that wants them in the text sets them on the card between the two steps. A
 * part without data stays empty, and the text then leaves it out.
 */
#include "PatternCard.h"

#include "grammar/FormatInt.h"

#include <algorithm>
#include <cmath>

namespace {

// The line of `other` in the group it shares with `word`: the line whose other
// words name `word`.
std::u16string LineOf(const Neighbours& neighbours, std::u16string_view other, std::u16string_view word)
{
    for (const Neighbours::Line& line : neighbours.For(other)) {
        // The first line that names the word wins; with no match the result is empty, which the
        // card takes as no line written.
        if (std::find(line.vecOthers.begin(), line.vecOthers.end(), word) != line.vecOthers.end())
            return line.strLine;
    }
    return {};
}

std::u16string Percent(double dShare)
{
    return FormatInt(static_cast<int>(std::lround(dShare * 100))) + u"%";
}

// Rounds in tenths before splitting, so a carry reaches the whole part: 12.96 becomes 130 and
// gives "13.0".
std::u16string OneDecimal(double d)
{
    const long long n = std::llround(d * 10);
    return FormatInt(n / 10) + u"." + FormatInt(std::llabs(n % 10));
}

} // namespace

// Each source may be null and only costs its own part. Without neighbours, for instance, the
// groups still list their words, but with empty lines.
PatternCard BuildPatternCard(const GrammarRecord& entry, const PatternSources& sources)
{
    PatternCard card;
    card.strWord = entry.strGrammar;
    card.strCaption = AnswerCaption(entry.strGrammar);
    card.nLevel = entry.nLevel;
    const Readings::Entry* pReadings =
        sources.pReadings ? sources.pReadings->Find(entry.strGrammar) : nullptr;
    if (pReadings)
        card.vecWordReadings = ReadingsIn(entry.strGrammar, pReadings->vecPattern);
    if (sources.pMeanings) {
        if (const std::u16string* pMeaning = sources.pMeanings->Find(entry.strGrammar))
            card.strMeaning = *pMeaning;
    }
    if (sources.pGroups) {
        for (const std::vector<std::u16string>* pGroup : sources.pGroups->GroupsOf(entry.strGrammar)) {
            std::vector<PatternCard::Neighbour> others;
            for (const std::u16string& word : *pGroup) {
                if (word == entry.strGrammar)
                    continue;
                // The line is looked up from the other word's side, so it tells what sets that
                // word apart from this entry.
                others.push_back(
                    {word, sources.pNeighbours ? LineOf(*sources.pNeighbours, word, entry.strGrammar) : u""});
            }
            // The entry's own line needs a partner from the group: its first word, or the second
            // when the entry itself stands first. A later group is tried only while no earlier one
            // gave a line.
            if (card.strOwnLine.empty() && sources.pNeighbours && !pGroup->empty())
                card.strOwnLine = LineOf(*sources.pNeighbours, entry.strGrammar,
                                         (*pGroup)[(*pGroup)[0] == entry.strGrammar ? 1 : 0]);
            card.vecGroups.push_back(std::move(others));
        }
    }
    if (!entry.strExample.empty()) {
        PatternCard::Example own{entry.strExample, {}, {}};
        if (sources.pTranslations) {
            if (const std::u16string* pTranslation =
                    sources.pTranslations->Find(entry.strGrammar, entry.strExample))
                own.strTranslation = *pTranslation;
        }
        if (pReadings)
            own.vecReadings = ReadingsIn(entry.strExample, pReadings->vecSentence);
        card.vecExamples.push_back(std::move(own));
    }
    if (sources.pSentences) {
        for (const ExampleSentences::Sentence& sentence : sources.pSentences->For(entry.strGrammar)) {
            // The entry's own sentence already leads the list, so an identical text is skipped
            // here.
            if (sentence.strText == entry.strExample)
                continue;
            card.vecExamples.push_back({sentence.strText, sentence.strTranslation,
                                        ReadingsIn(sentence.strText, sentence.vecReadings)});
        }
    }
    return card;
}

std::u16string PatternCardText(const PatternCard& card)
{
    std::u16string out = WithReadings(card.strCaption, card.vecWordReadings);
    if (card.nLevel == 1 || card.nLevel == 2)
        out += u"  (JLPT level " + FormatInt(card.nLevel) + u")";
    out += u'\n';
    if (!card.strMeaning.empty())
        out += u"Meaning: " + card.strMeaning + u'\n';
    if (!card.strOwnLine.empty())
        out += card.strOwnLine + u'\n';
    for (const std::vector<PatternCard::Neighbour>& group : card.vecGroups) {
        out += u"\nNot to confuse with:\n";
        for (const PatternCard::Neighbour& other : group)
            out += u"  " + AnswerCaption(other.strWord)
                + (other.strLine.empty() ? u"" : u": " + other.strLine) + u'\n';
    }
    if (!card.vecExamples.empty())
        out += u"\nExamples:\n";
    for (const PatternCard::Example& example : card.vecExamples) {
        out += u"  " + WithReadings(example.strText, example.vecReadings) + u'\n';
        if (!example.strTranslation.empty())
            out += u"  " + example.strTranslation + u'\n';
    }
    // Without answers the whole block is dropped, the due day included; this also keeps the share
    // below from dividing by zero. With 7 right of 9 it reads 78%.
    if (card.figures && card.figures->nAnswers > 0) {
        const PatternFigures& f = *card.figures;
        out += u"\nYour answers: " + FormatInt(f.nAnswers) + u", " + Percent(double(f.nRight) / f.nAnswers)
            + u" right, " + FormatInt(f.nMisses) + (f.nMisses == 1 ? u" miss" : u" misses") + u'\n';
        if (!f.strLastAnswer.empty())
            out += u"Last answered: " + f.strLastAnswer + u'\n';
        if (!f.strDue.empty())
            out += u"Due: " + f.strDue + u'\n';
        // This tests whether a value is present, not its size: a stability of 0 is still written,
        // as "0.0 days".
        if (f.dStability)
            out += u"Stability: " + OneDecimal(*f.dStability) + u" days\n";
        if (f.dRecall)
            out += u"Chance of recall now: " + Percent(*f.dRecall) + u'\n';
    }
    return out;
}
