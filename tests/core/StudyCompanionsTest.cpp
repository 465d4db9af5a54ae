/*
 * Feeds short texts to the parsers for readings, example sentences and neighbouring words, then
 * checks what the lookups return. Malformed entries are mixed with good ones and must drop out
 * without stopping the parse. For sentences and neighbours, a repeated entry takes the place of
 * the earlier one and keeps its position.
 */
#include "grammar/ExampleSentences.h"
#include "grammar/Neighbours.h"
#include "grammar/Readings.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadingsTest, PairsAreKanaAndStandInTheirText)
{
    // Six items go in and three stay: abc is not kana, =な has no word and 弁償 has no reading.
    // Katakana is accepted.
    const std::vector<WordReading> readings =
        ParseWordReadings(u"由=よし この期=このご 行方=ユクエ x=abc =な 弁償");
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].strWord, u"由");
    EXPECT_EQ(readings[1].strReading, u"このご");
    EXPECT_EQ(readings[2].strReading, u"ユクエ");
    EXPECT_TRUE(IsKana(u"ゆくえー"));
    EXPECT_FALSE(IsKana(u"ゆく江"));
    EXPECT_FALSE(IsKana(u""));

    // In the order they stand, a word not in the text left out.
    const std::u16string text = u"この期に及んで由を問う";
    // この期 starts at index 0 and 由 at 7, so the result reverses their order in the list; 行方 is
    // absent.
    const std::vector<WordReading> in = ReadingsIn(text, readings);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].strWord, u"この期");
    EXPECT_EQ(in[1].strWord, u"由");
    EXPECT_EQ(WithReadings(text, readings), u"この期（このご）に及んで由（よし）を問う");
}

TEST(ReadingsTest, FilesGiveEachWordItsPatternAndSentenceReadings)
{
    Readings readings;
    readings.AddText("# comment\n"
                     "由\t由=よし\t\n"
                     "この期に及んで\tこの期=このご\t弁償=べんしょう\r\n"
                     "bad line without tabs\n"
                     "由\t由=ゆう\tx\ty\n"); // four fields: skipped, the first line stays
    ASSERT_EQ(readings.size(), 2u);
    // This must stop the test on null, since the next lines dereference the result.
    ASSERT_NE(readings.Find(u"由"), nullptr);
    EXPECT_EQ(readings.Find(u"由")->vecPattern[0].strReading, u"よし");
    EXPECT_TRUE(readings.Find(u"由")->vecSentence.empty());
    EXPECT_EQ(readings.Find(u"この期に及んで")->vecSentence[0].strWord, u"弁償");
    EXPECT_EQ(readings.Find(u"ない"), nullptr);
}

TEST(ExampleSentencesTest, LinesGiveSentencesInFileOrderWithTheirTranslations)
{
    ExampleSentences sentences;
    sentences.AddText(
        "や否や\t彼は席に着くや否や話し始めた。\tNo sooner had he sat down than he began.\t\n"
        "や否や\t窓を開けるや否や、雨が吹き込んだ。\tThe moment I opened it, rain blew in.\n"
        "や否や\t窓を開けるや否や、雨が吹き込んだ。\tAs soon as I opened it, rain blew in.\t\n"
        "や否や\t\tmissing sentence\n"
        "や否や\tno translation\n"
        "たが最後\t言ったが最後、取り消せない。\tOnce said, it cannot be undone.\t取り消=とりけ\n"
        "x\ta\tb\tc\td\n");
    const auto& yaina = sentences.For(u"や否や");
    // Five lines name this word, but one has no sentence and one no translation. The two lines for
    // 窓を開ける share a sentence, so they count once, with the later translation.
    ASSERT_EQ(yaina.size(), 2u);
    EXPECT_EQ(yaina[0].strText, u"彼は席に着くや否や話し始めた。");
    EXPECT_EQ(yaina[1].strTranslation, u"As soon as I opened it, rain blew in.");
    ASSERT_EQ(sentences.For(u"たが最後").size(), 1u);
    EXPECT_EQ(sentences.For(u"たが最後")[0].vecReadings[0].strReading, u"とりけ");
    EXPECT_TRUE(sentences.For(u"x").empty());
    // Counts sentences, not words: two for や否や and one for たが最後. The line for x has five fields
    // and adds nothing.
    EXPECT_EQ(sentences.size(), 3u);
}

TEST(NeighboursTest, EachWordHasALinePerGroup)
{
    Neighbours neighbours;
    neighbours.AddText("が早いか\tや否や / なり\tWritten; the second action is sudden.\n"
                       "が早いか\tや否や / なり\tWritten and vivid.\n"
                       "が早いか\tそばから\tA different group.\n"
                       "なり\t\tno others\n"
                       "なり\tや否や\t  \n");
    const auto& lines = neighbours.For(u"が早いか");
    // The first two lines list the same others, so they form one group and the second text wins.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].vecOthers, (std::vector<std::u16string>{u"や否や", u"なり"}));
    EXPECT_EQ(lines[0].strLine, u"Written and vivid.");
    EXPECT_EQ(lines[1].vecOthers, (std::vector<std::u16string>{u"そばから"}));
    // One line has no others and the other only blanks for its text, so neither is kept.
    EXPECT_TRUE(neighbours.For(u"なり").empty());
}

} // namespace
