/*
 * Turns a grammar word into the gaps of a fill-in sentence, and game values into what the screen
 * shows. The word is split at its commas, each part found in the sentence becomes underscores, and
 * the same blanking decides which other example sentences can serve as questions.
 */
#include "GameScreen.h"

#include "grammar/ExampleSentences.h"

#include <string>

namespace {

void ReplaceAll(std::u16string& str, std::u16string_view strFind, std::u16string_view strWith)
{
    // An empty search text matches at every position, so the loop below would keep inserting and
    // never end.
    if (strFind.empty())
        return;
    std::size_t pos = 0;
    while ((pos = str.find(strFind, pos)) != std::u16string::npos) {
        str.replace(pos, strFind.size(), strWith);
        // Continues behind the inserted text, so a replacement that contains strFind is not
        // replaced again.
        pos += strWith.size();
    }
}

} // namespace

GrammarWordParts SplitGrammarWord(std::u16string_view strWord)
{
    GrammarWordParts split;
    if (strWord.find(u',') == std::u16string_view::npos) {
        if (!strWord.empty())
            split.parts[split.nCount++] = strWord;
        return split;
    }
    // Set by the comma alone: "a," yields one part but still counts as two-part and gets the
    // shorter blank.
    split.bTwoPart = true;
    std::size_t pos = 0;
    // Runs of commas count as one and a third part is dropped: ",a,,b,c" gives "a" and "b".
    while (split.nCount < 2 && pos < strWord.size()) {
        const std::size_t start = strWord.find_first_not_of(u',', pos);
        if (start == std::u16string_view::npos)
            break;
        std::size_t end = strWord.find(u',', start);
        if (end == std::u16string_view::npos)
            end = strWord.size();
        split.parts[split.nCount++] = strWord.substr(start, end - start);
        pos = end;
    }
    return split;
}

std::u16string BlankGrammarWord(std::u16string_view strWord, std::u16string strSentence)
{
    const GrammarWordParts split = SplitGrammarWord(strWord);
    for (int i = 0; i < split.nCount; ++i)
        ReplaceAll(strSentence, split.parts[i], split.bTwoPart ? u"___" : u"______");
    return strSentence;
}

std::vector<std::u16string> OtherBlankableSentences(const GrammarRecord& entry,
                                                    const ExampleSentences& sentences)
{
    std::vector<std::u16string> vecOthers;
    for (const ExampleSentences::Sentence& sentence : sentences.For(entry.strGrammar)) {
        // Blanking that changes nothing means no part occurs in the sentence; for a two-part word,
        // one part found is enough.
        if (sentence.strText != entry.strExample
            && BlankGrammarWord(entry.strGrammar, sentence.strText) != sentence.strText)
            vecOthers.push_back(sentence.strText);
    }
    return vecOthers;
}

std::u16string LevelLine(int nLevelChecked)
{
    if (nLevelChecked == 1)
        return u"Level 1 only";
    if (nLevelChecked == 2)
        return u"Level 2 only";
    return u"Level 1 and 2";
}

int CastleCut(int nLifeShown, int nCastleHeight)
{
    // The cut grows as lives fall, up to the whole castle at 0; the starting 3 cuts nothing.
    switch (nLifeShown) {
    case 2:
        return 32;
    case 1:
        return 80;
    case 0:
        return nCastleHeight;
    default:
        return 0;
    }
}
