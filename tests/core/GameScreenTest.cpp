/*
 * Checks four helpers that turn game state into what the player sees: the sentence with its
 * grammar word blanked, the answer's caption, the rows cut from the castle and the name of the
 * chosen level. Each is called with plain values and compared with a literal result. The blanking
 * cases run as a parameterized suite, the others as single tests.
 */
#include "quiz/GameScreen.h"

#include <gtest/gtest.h>

namespace {

struct BlankCase
{
    const char16_t* word;
    const char16_t* sentence;
    const char16_t* shown;
};

class BlankGrammarWordTest : public ::testing::TestWithParam<BlankCase>
{
};

TEST_P(BlankGrammarWordTest, BlanksTheWordInTheSentence)
{
    const BlankCase& c = GetParam();
    EXPECT_EQ(BlankGrammarWord(c.word, c.sentence), std::u16string(c.shown));
}

// A word without commas becomes six underscores, a part of a comma-separated one three. In a,b,c
// the third part stays, and empty parts are passed over: ,,x,,y blanks x and y, while ,,, leaves
// even the sentence's comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankGrammarWordTest,
    ::testing::Values(BlankCase{u"にもかかわらず", u"雨にもかかわらず出かけた。", u"雨______出かけた。"},
                      BlankCase{u"ab", u"ab xab ab", u"______ x______ ______"},
                      BlankCase{u"zz", u"no match here", u"no match here"},
                      BlankCase{u"", u"empty word", u"empty word"},
                      // Two parts: each part once, three underscores each.
                      BlankCase{u"であれ,であれ", u"雨であれ雪であれ行く。", u"雨___雪___行く。"},
                      BlankCase{u"も,ば,も", u"もあればも", u"___あれ______"},
                      BlankCase{u"a,b,c", u"a b c", u"___ ___ c"}, BlankCase{u",,x,,y", u"x y", u"___ ___"},
                      BlankCase{u"x,", u"x y", u"___ y"}, BlankCase{u",,,", u"a,b", u"a,b"},
                      // Non-overlapping, left to right; a replacement is never searched again.
                      BlankCase{u"aa", u"aaa", u"______a"}, BlankCase{u"ab,b", u"ab b", u"___ ___"}));

TEST(AnswerCaptionTest, ShowsEveryCommaAsTilde)
{
    EXPECT_EQ(AnswerCaption(u"であれ,であれ"), u"であれ~であれ");
    EXPECT_EQ(AnswerCaption(u",a,,"), u"~a~~");
    EXPECT_EQ(AnswerCaption(u"ものの"), u"ものの");
}

TEST(CastleCutTest, CutsRowsByTheLivesShown)
{
    const int nHeight = 120;
    // Lives shown, then rows cut: none left cuts the full 120, and counts outside 0 to 3 cut
    // nothing.
    const std::pair<int, int> cases[] = {{3, 0}, {2, 32}, {1, 80}, {0, 120}, {-1, 0}, {4, 0}};
    for (const auto& [nLife, nCut] : cases)
        EXPECT_EQ(CastleCut(nLife, nHeight), nCut) << "lives " << nLife;
}

TEST(LevelLineTest, NamesTheCheckedRadioButton)
{
    EXPECT_EQ(LevelLine(1), u"Level 1 only");
    EXPECT_EQ(LevelLine(2), u"Level 2 only");
    EXPECT_EQ(LevelLine(0), u"Level 1 and 2");
}

} // namespace
