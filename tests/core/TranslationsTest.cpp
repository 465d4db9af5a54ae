/*
 * Exercises the reading of tab-separated translation lines, first line by line and then as several
 * files merged into one lookup. The merge test writes its own files to a temporary folder, reads
 * them in a given order and queries the result by word and sentence together.
 */
#include "grammar/Translations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(Translations, LinesReadOrSkippedAsTheyStand)
{
    struct Case
    {
        const char* line;
        bool bRead;
    } cases[] = {
        {"につけ\t雨につけ\tWhenever it rains", true},
        {"につけ\t雨につけ\t  Whenever it rains  ", true}, // blanks around the translation dropped
        {"につけ\t雨につけ\tA; B", true},
        {"につけ\t雨につけ", false}, // no translation
        {"につけ\t雨につけ\t", false},
        {"につけ\t雨につけ\t   ", false},
        {"\t雨につけ\tWhenever", false},
        {"につけ\t\tWhenever", false},
        {"につけ\t雨につけ\tWhenever\textra", false},
        {"につけ\t雨\xFFにつけ\tWhenever", false}, // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTranslationLine(c.line).has_value(), c.bRead) << c.line;
    EXPECT_EQ(ParseTranslationLine("につけ\t雨につけ\t  Whenever it rains  ")->strTranslation,
              u"Whenever it rains");
}

// A translation belongs to its sentence: an edited sentence has none, and a
// learner's own file read later replaces the shipped line.
TEST(Translations, FoundByWordAndSentenceLaterFilesWin)
{
    const auto dir = std::filesystem::temp_directory_path() / "zk-translations-test";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary, closed at the end of its statement, so the bytes are on disk
    // before the read. A carriage return kept from the CRLF ends would fail the exact comparison
    // below.
    std::ofstream(dir / "shipped.tsv", std::ios::binary)
        << "\xEF\xBB\xBF# word<TAB>example<TAB>translation\r\n"
           "につけ\t雨につけ\tWhenever it rains\r\n"
           "ものの\t買ったものの\tThough I bought it\n";
    std::ofstream(dir / "own.tsv", std::ios::binary) << "ものの\t買ったものの\tI did buy it, but\n";
    // missing.tsv is never written, and its absence must not stop own.tsv from being read after
    // it.
    const Translations translations =
        ReadTranslations({dir / "shipped.tsv", dir / "missing.tsv", dir / "own.tsv"});
    std::filesystem::remove_all(dir);

    // Three translation lines give two entries, because both ものの lines share one word and
    // sentence.
    ASSERT_EQ(translations.size(), 2u);
    ASSERT_NE(translations.Find(u"につけ", u"雨につけ"), nullptr);
    EXPECT_EQ(*translations.Find(u"につけ", u"雨につけ"), u"Whenever it rains");
    EXPECT_EQ(*translations.Find(u"ものの", u"買ったものの"), u"I did buy it, but");
    EXPECT_EQ(translations.Find(u"につけ", u"雪につけ"), nullptr);
    EXPECT_EQ(translations.Find(u"ものの", u"雨につけ"), nullptr);
}

} // namespace
