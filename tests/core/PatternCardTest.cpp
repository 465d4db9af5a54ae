/*
 * Builds a pattern's card from small in-memory sources and checks both its fields and the plain
 * text made from it. BuildPatternCard looks up what the sources hold for the record's word, and
 * PatternCardText then writes the parts that are present. The fixture fills the same sources
 * before each test, so one test can show a full card and the other an entry they know nothing
 * about.
 */
#include "card/PatternCard.h"

#include <gtest/gtest.h>

namespace {

// A pattern with every part, its group's neighbours and a learner's own entry
// without any.
class PatternCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meanings.Set(u"や否や", u"as soon as; V-dict + や否や");
        // The sentence is the same text as the example of the record in the first test, which is
        // how that example comes by its translation.
        translations.Set(u"や否や", u"ベルが鳴るや否や、教室を飛び出した。",
                         u"The moment the bell rang, they ran out.");
        // The second column holds readings for the pattern word and the third those for its
        // example, with blanks between pairs. 弁償 occurs in no sentence here, so it must be
        // filtered out.
        readings.AddText("や否や\t否=いな\t教室=きょうしつ 弁償=べんしょう\n");
        groups.AddGroup({u"が早いか", u"や否や", u"なり"});
        neighbours.AddText(
            "や否や\tが早いか / なり\tStiff and written.\n"
            "が早いか\tや否や / なり\tVivid, a little old-fashioned.\n"
            "なり\tが早いか / や否や\tThe subject is one person; no will in the second part.\n");
        sentences.AddText(
            "や否や\t家に着くや否や眠った。\tAs soon as I got home, I fell asleep.\t着く=つく\n");
        // These are addresses of the fixture's own members, so they stay valid for as long as the
        // test runs.
        sources = {&meanings, &translations, &readings, &groups, &neighbours, &sentences};
    }

    Meanings meanings;
    Translations translations;
    Readings readings;
    ConfusableGroups groups;
    Neighbours neighbours;
    ExampleSentences sentences;
    PatternSources sources;
};

TEST_F(PatternCardTest, HoldsEveryPartInTheOrderTheWindowShowsIt)
{
    const PatternCard card =
        BuildPatternCard({7, u"や否や", u"ベルが鳴るや否や、教室を飛び出した。", 1, 3}, sources);
    EXPECT_EQ(card.nLevel, 1);
    ASSERT_EQ(card.vecWordReadings.size(), 1u);
    EXPECT_EQ(card.vecWordReadings[0].strReading, u"いな");
    EXPECT_EQ(card.strMeaning, u"as soon as; V-dict + や否や");
    EXPECT_EQ(card.strOwnLine, u"Stiff and written.");
    ASSERT_EQ(card.vecGroups.size(), 1u);
    // The group has three words; the pattern itself is left out, which leaves two.
    ASSERT_EQ(card.vecGroups[0].size(), 2u);
    EXPECT_EQ(card.vecGroups[0][0].strWord, u"が早いか");
    EXPECT_EQ(card.vecGroups[0][0].strLine, u"Vivid, a little old-fashioned.");
    // The record's own example comes first, followed by the one from the example sentences.
    ASSERT_EQ(card.vecExamples.size(), 2u);
    EXPECT_EQ(card.vecExamples[0].strTranslation, u"The moment the bell rang, they ran out.");
    // Only the readings whose word stands in the sentence shown.
    ASSERT_EQ(card.vecExamples[0].vecReadings.size(), 1u);
    EXPECT_EQ(card.vecExamples[0].vecReadings[0].strWord, u"教室");
    EXPECT_EQ(card.vecExamples[1].vecReadings[0].strReading, u"つく");

    PatternCard withFigures = card;
    // Of 4 answers 3 were right, which prints as 75%, with 1 miss. The stability of 6.25 must
    // round up to 6.3, although rounding halves to even would give 6.2, and 0.913 becomes 91%.
    withFigures.figures = PatternFigures{4, 3, 1, u"2027-01-02", u"2027-01-09", 6.25, 0.913};
    EXPECT_EQ(PatternCardText(withFigures),
              u"や否（いな）や  (JLPT level 1)\n"
              u"Meaning: as soon as; V-dict + や否や\n"
              u"Stiff and written.\n"
              u"\nNot to confuse with:\n"
              u"  が早いか: Vivid, a little old-fashioned.\n"
              u"  なり: The subject is one person; no will in the second part.\n"
              u"\nExamples:\n"
              u"  ベルが鳴るや否や、教室（きょうしつ）を飛び出した。\n"
              u"  The moment the bell rang, they ran out.\n"
              u"  家に着く（つく）や否や眠った。\n"
              u"  As soon as I got home, I fell asleep.\n"
              u"\nYour answers: 4, 75% right, 1 miss\n"
              u"Last answered: 2027-01-02\n"
              u"Due: 2027-01-09\n"
              u"Stability: 6.3 days\n"
              u"Chance of recall now: 91%\n");
}

TEST_F(PatternCardTest, AnOwnEntryWithoutDataShowsOnlyWhatItHas)
{
    // The comma in the word turns into ~ in the caption, and level 0 leaves the level out of the
    // heading. Parts without data leave no title or blank line behind in the text.
    const PatternCard card = BuildPatternCard({300, u"て,ばかり", u"泣いてばかりいる。", 0, 0}, sources);
    EXPECT_EQ(card.strCaption, u"て~ばかり");
    EXPECT_TRUE(card.strMeaning.empty());
    EXPECT_TRUE(card.vecGroups.empty());
    ASSERT_EQ(card.vecExamples.size(), 1u);
    EXPECT_TRUE(card.vecExamples[0].strTranslation.empty());
    EXPECT_EQ(PatternCardText(card), u"て~ばかり\n\nExamples:\n  泣いてばかりいる。\n");
}

} // namespace
