/*
 * Checks how the TAB-separated files beside a grammar file, the confusable groups and the
 * meanings, are read and what is reported about their lines. The plain tests hand text straight to
 * AddText, ParseMeaningLine and the two Check functions, while the CompanionFiles tests put real
 * files into a folder and read them back by path. Both kinds hold the readers to one rule: a bad
 * line is dropped and the next one still counts, and the Check functions turn such a line into a
 * warning with its number. One test depends on build data instead, the grammar and meanings files
 * that two macros name.
 */
#include "grammar/CompanionCheck.h"
#include "grammar/CompanionFile.h"
#include "grammar/ConfusableGroups.h"
#include "grammar/Meanings.h"
#include "grammar/Utf8.h"
#include "storage/GrammarLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed afterwards.
class CompanionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture never share a folder
        // within a run.
        m_dir = fs::temp_directory_path()
            / ("zk-companion-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // This overload of remove_all throws on failure, so a folder that cannot be removed fails the
    // test instead of staying behind unnoticed.
    void TearDown() override { fs::remove_all(m_dir); }

    // Binary mode keeps "\r\n", byte-order marks and broken UTF-8 exactly as the test spells them,
    // on Windows too. The stream is a temporary that closes at the end of its statement, so the
    // bytes are in the file before the path is handed to a reader.
    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

// The text is a plain C string, so a row cannot hold a zero byte; input with zero bytes needs a
// std::string with an explicit length.
struct PairCase
{
    const char* text; // one file's bytes
    std::u16string a, b; // a pair of words
    bool bConfusable;
};

TEST(ConfusableGroupsTest, ReadsGroupsLineByLineAndSkipsWhatIsNotAGroup)
{
    // The first two rows ask for the same pair in both orders, because the answer must not depend
    // on which word comes first. In the bad UTF-8 rows, "\xE3\x81" is a three-byte character cut
    // short: asking for U+FFFD would expose a reader that replaces broken bytes instead of
    // dropping the line. "\xC0\xAF" stands between two good words, which must not become a group
    // without it.
    const PairCase cases[] = {
        {"ともなると\tともなれば\n", u"ともなると", u"ともなれば", true},
        {"ともなると\tともなれば\n", u"ともなれば", u"ともなると", true},
        // Every pair of a group, comma words as the grammar file writes them.
        {"やら,やら\tだの,だの\tであれ,であれ\n", u"やら,やら", u"であれ,であれ", true},
        // Byte-order mark, CR LF, comments, blank lines, a last line without a line feed.
        {"\xEF\xBB\xBF# groups\r\n\r\n  \t \r\nしかない\tほかない\r\n# x\ty\r\nに違いない\tに相違ない",
         u"に違いない", u"に相違ない", true},
        {"\xEF\xBB\xBFしかない\tほかない\r\n", u"しかない", u"ほかない", true},
        {"# x\ty\n", u"x", u"y", false},
        // Empty TAB fields are passed over; the words keep their own blanks.
        {"a\t\tb\t\n", u"a", u"b", true},
        {"a \tb\n", u"a", u"b", false},
        // Too few words, and bad UTF-8: the line is skipped, the next one read.
        {"a\nb\tb\nc\td\n", u"c", u"d", true},
        {"a\nb\tb\nc\td\n", u"a", u"b", false},
        {"a\t\xE3\x81\n", u"a", u"\xFFFD", false},
        {"a\t\xC0\xAF\tb\nc\td\n", u"a", u"b", false},
        // A word in two groups: only words of the same group go together.
        {"a\tb\nb\tc\n", u"a", u"b", true},
        {"a\tb\nb\tc\n", u"b", u"c", true},
        {"a\tb\nb\tc\n", u"a", u"c", false},
        // The same word is always confusable with itself; other words are not.
        {"", u"a", u"a", true},
        {"", u"a", u"b", false},
        // Case and width matter as in the grammar file.
        {"A\tB\n", u"a", u"b", false},
    };
    for (const PairCase& c : cases) {
        // A new object for each row, since AddText adds to what is there and a group from an
        // earlier row could make a later one pass.
        ConfusableGroups groups;
        groups.AddText(c.text);
        EXPECT_EQ(groups.AreConfusable(c.a, c.b), c.bConfusable) << c.text;
    }
}

TEST_F(CompanionFiles, GroupsOfSeveralFilesAreMergedAndMissingFilesGiveNone)
{
    const fs::path shipped = Write("confusable.tsv", "a\tb\n");
    const fs::path own = Write("own.tsv", "b\tc\n");
    // A folder with a file's name exists but has no text to read. It stands before own.tsv in the
    // list, so the test also shows that reading goes on after it.
    fs::create_directories(m_dir / "folder.tsv");
    const ConfusableGroups groups =
        ReadConfusableGroups({shipped, m_dir / "missing.tsv", m_dir / "folder.tsv", own});
    // The shared word b does not join the two groups into one: a goes with b and b with c, but a
    // does not go with c.
    EXPECT_EQ(groups.GroupCount(), 2u);
    EXPECT_TRUE(groups.AreConfusable(u"a", u"b"));
    EXPECT_TRUE(groups.AreConfusable(u"c", u"b"));
    EXPECT_FALSE(groups.AreConfusable(u"a", u"c"));

    EXPECT_TRUE(ReadConfusableGroups({m_dir / "missing.tsv"}).empty());
    EXPECT_TRUE(ReadConfusableGroups({Write("empty.tsv", "")}).empty());
    // The length 9 is needed because the literal holds zero bytes; without it the string would end
    // after "\xFF\xFE". The byte FF never occurs in UTF-8, so no group may come of it.
    EXPECT_TRUE(ReadConfusableGroups({Write("binary.tsv", std::string("\xFF\xFE\0a\0\t\0b\0", 9))}).empty());
}

struct MeaningCase
{
    const char* line;
    const char16_t* word; // null: the line is skipped
    const char16_t* meaning;
};

TEST(MeaningsTest, ReadsWordTabMeaningAndSkipsMalformedLines)
{
    const MeaningCase cases[] = {
        {"をものともせず\tin spite of (an obstacle); undaunted by", u"をものともせず",
         u"in spite of (an obstacle); undaunted by"},
        {"や否や\tV-dictionary + や否や: the moment …", u"や否や", u"V-dictionary + や否や: the moment …"},
        {"やら,やら\tsuch things as A and B", u"やら,やら", u"such things as A and B"},
        {"a\t  blanks around  ", u"a", u"blanks around"},
        {"a\t<b>kept as it stands</b>", u"a", u"<b>kept as it stands</b>"},
        {"a", nullptr, nullptr},
        {"a\t", nullptr, nullptr},
        {"a\t   ", nullptr, nullptr},
        {"\tmeaning", nullptr, nullptr},
        // A line of a grammar source: word, sentence, meaning.
        {"a\t例文。\tmeaning", nullptr, nullptr},
        {"a\xE3\x81\tmeaning", nullptr, nullptr},
        {"a\tmeaning\xFF", nullptr, nullptr},
    };
    for (const MeaningCase& c : cases) {
        const std::optional<MeaningLine> parsed = ParseMeaningLine(c.line);
        // ASSERT rather than EXPECT: past this line a parsed result implies that c.word is not
        // null, which the comparisons below rely on.
        ASSERT_EQ(parsed.has_value(), c.word != nullptr) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->strGrammar, c.word) << c.line;
            EXPECT_EQ(parsed->strMeaning, c.meaning) << c.line;
        }
    }

    // The lines of a file around them: a mark, CR LF, comments and blank lines.
    Meanings meanings;
    // "#b" has a word, a TAB and a meaning, so only the comment rule keeps it out, while "broken"
    // falls out for want of a TAB. That leaves a and b, the latter on a last line without a line
    // end.
    meanings.AddText(
        "\xEF\xBB\xBF# Grammar word<TAB>meaning\r\n\r\na\tfirst\r\nbroken\r\n#b\tnot this\r\nb\tsecond");
    EXPECT_EQ(meanings.size(), 2u);
    ASSERT_NE(meanings.Find(u"a"), nullptr);
    EXPECT_EQ(*meanings.Find(u"a"), u"first");
    ASSERT_NE(meanings.Find(u"b"), nullptr);
    EXPECT_EQ(*meanings.Find(u"b"), u"second");
    EXPECT_EQ(meanings.Find(u"#b"), nullptr);
    EXPECT_EQ(meanings.Find(u"broken"), nullptr);
}

TEST_F(CompanionFiles, ALaterFilesMeaningReplacesAnEarlierOne)
{
    const fs::path shipped = Write("meanings.tsv", "a\tshipped a\nb\tshipped b\n");
    const fs::path own = Write("own.tsv", "b\tmy own b\nc\tmy own c\n");
    // The order of the paths decides: b is in both files and takes its meaning from the later one.
    // It counts once, so the size is 3 and not 4.
    const Meanings meanings = ReadMeanings({shipped, m_dir / "missing.tsv", own});
    EXPECT_EQ(meanings.size(), 3u);
    EXPECT_EQ(*meanings.Find(u"a"), u"shipped a");
    EXPECT_EQ(*meanings.Find(u"b"), u"my own b");
    EXPECT_EQ(*meanings.Find(u"c"), u"my own c");

    EXPECT_TRUE(ReadMeanings({}).empty());
    EXPECT_TRUE(ReadMeanings({m_dir / "missing.tsv"}).empty());
    EXPECT_TRUE(ReadMeanings({Write("empty.tsv", "")}).empty());
    EXPECT_TRUE(ReadMeanings({m_dir}).empty());
#ifndef _WIN32
    // A FIFO would block the start until someone writes to it.
    const fs::path fifo = m_dir / "fifo.tsv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(ReadMeanings({fifo}).empty());
    EXPECT_TRUE(ReadConfusableGroups({fifo}).empty());
#endif
}

// The expected warnings are pairs of line number, counted from 1, and text, in the order they are
// reported; an empty list means that nothing may be reported.
struct CheckCase
{
    const char* text;
    std::vector<std::pair<std::size_t, std::string>> warnings;
};

// Turns the warnings into standard pairs, which compare with == and which GoogleTest can print
// when a case fails.
std::vector<std::pair<std::size_t, std::string>> Flat(const std::vector<CompanionWarning>& warnings)
{
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const CompanionWarning& w : warnings)
        out.emplace_back(w.nLine, w.strText);
    return out;
}

// Stands in for the grammar file's entry words. A comma word is stored whole, so "やら,やら" is found
// and "やら" alone is not. std::less<> lets find take the string view as it is; with the default
// comparison the call would not compile.
const IsEntryWord kEntries = [](std::u16string_view word) {
    static const std::set<std::u16string, std::less<>> entries{u"ともなると", u"ともなれば", u"やら,やら",
                                                               u"だの,だの"};
    return entries.find(word) != entries.end();
};

TEST(CompanionCheckTest, GroupWordsThatNameNoEntryAndSkippedLines)
{
    const CheckCase cases[] = {
        {"# groups\nともなると\tともなれば\nやら,やら\tだの,だの\n", {}},
        {"ともなると\tともなれは\n", {{1, "the group word \"ともなれは\" names no entry"}}},
        // A part of a two-part word is no entry.
        {"\r\nやら\tだの,だの\r\n", {{2, "the group word \"やら\" names no entry"}}},
        {"ともなると\n", {{1, "a group needs two different words; the line is skipped"}}},
        {"ともなると\tともなると\n", {{1, "a group needs two different words; the line is skipped"}}},
        {"ともなると\t\xE3\x81\n", {{1, "the line is not UTF-8 and is skipped"}}},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(Flat(CheckConfusableText(c.text, kEntries)), c.warnings) << c.text;
}

TEST(CompanionCheckTest, MeaningsWhoseWordNamesNoEntryAndSkippedLines)
{
    const CheckCase cases[] = {
        {"# meanings\nともなると\tonce it comes to\nやら,やら\tsuch things as A and B\n", {}},
        {"ともなると\tonce\nともなるど\tonce\n", {{2, "the meaning's word \"ともなるど\" names no entry"}}},
        {"\nともなると\n", {{2, "the line is not \"grammar word<TAB>meaning\" in UTF-8 and is skipped"}}},
        {"ともなると\tonce\tagain\n",
         {{1, "the line is not \"grammar word<TAB>meaning\" in UTF-8 and is skipped"}}},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(Flat(CheckMeaningsText(c.text, kEntries)), c.warnings) << c.text;
}

// The shipped grammar file and its meanings, as the build lays them out.
TEST(ShippedMeaningsTest, EveryShippedEntryHasAMeaning)
{
    GrammarStore store;
    ASSERT_EQ(LoadGrammarFile(ZK_GRAMMAR_FILE, store), FileError::None) << ZK_GRAMMAR_FILE;
    // With no entries the loop below would run zero times and the test would pass without having
    // looked at anything.
    ASSERT_GT(EntryCount(store), 0u);
    const Meanings meanings = ReadMeanings({ZK_MEANINGS_FILE});
    // Collects every entry without a meaning instead of stopping at the first, so that a failure
    // can tell how many there are.
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < EntryCount(store); ++i) {
        if (!meanings.Find(store[i].strGrammar))
            missing.push_back(std::to_string(store[i].nNum) + " " + Utf16ToUtf8(store[i].strGrammar));
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << EntryCount(store)
                                 << " entries have no meaning in " << ZK_MEANINGS_FILE
                                 << ", the first: " << (missing.empty() ? "" : missing.front());
}

} // namespace

namespace {

// A file made by mistake must not hold the start: files over 4 MiB are not
// read at all, lines over 4 KiB are skipped, and the check tool says so.
TEST_F(CompanionFiles, FilesAndLinesBeyondTheLimitsAreSkipped)
{
    const std::string longWord(kCompanionLineLimit, 'x');
    // "\tat the limit" is 13 bytes long, so this line has exactly kCompanionLineLimit bytes and
    // must still be read. Whoever changes that text must change the 13 with it.
    const std::string atLimit = std::string(kCompanionLineLimit - 13, 'x') + "\tat the limit";
    const std::string text = "a\tfirst\n" + longWord + "y\tover the limit\n" + atLimit + "\nb\tlast\n";
    const Meanings meanings = ReadMeanings({Write("meanings.tsv", text)});
    // The three are a, the word of the line at the limit, and b; only the second line is lost.
    EXPECT_EQ(meanings.size(), 3u);
    EXPECT_EQ(meanings.Find(u"" + std::u16string(longWord.begin(), longWord.end()) + u"y"), nullptr);
    EXPECT_NE(meanings.Find(u"b"), nullptr);
    // The predicate accepts every word, so the only warnings left are those about length.
    EXPECT_EQ(Flat(CheckMeaningsText(text, [](std::u16string_view) { return true; })),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {2, "the line is longer than 4 KiB and is skipped"}}));
    // The added fifth line is too long and also repeats one word, which alone would be no group.
    // Only the length is reported, so each line gives one warning.
    EXPECT_EQ(Flat(CheckConfusableText(text + longWord + "\t" + longWord + "\n",
                                       [](std::u16string_view) { return true; })),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {2, "the line is longer than 4 KiB and is skipped"},
                  {5, "the line is longer than 4 KiB and is skipped"}}));

    // One line of words and TABs, as large as the limit allows and one byte more.
    std::string big;
    while (big.size() < kCompanionFileLimit)
        big += "ものの\t";
    // The loop overshoots, as each round adds 10 bytes, and this cuts the text back to the exact
    // limit. With 4 MiB, 4194304 bytes, it grows to 4194310 and loses 6, which splits a character;
    // that does no harm, as only the read's status is checked.
    big.resize(kCompanionFileLimit);
    EXPECT_EQ(ReadCompanionFileWithin(Write("at-limit.tsv", big)).status, CompanionRead::Status::Read);
    const fs::path over = Write("over-limit.tsv", big + "\n");
    EXPECT_EQ(ReadCompanionFileWithin(over).status, CompanionRead::Status::TooLarge);
    // ReadCompanionFile gives no value and no reason; a caller that must tell a file too large
    // from a missing one needs the status of ReadCompanionFileWithin.
    EXPECT_EQ(ReadCompanionFile(over), std::nullopt);
    EXPECT_TRUE(ReadConfusableGroups({over}).empty());
    EXPECT_EQ(ReadCompanionFileWithin(m_dir / "missing.tsv").status, CompanionRead::Status::Missing);
}

TEST(CompanionLinesTest, ALoneCarriageReturnEndsALine)
{
    Meanings meanings;
    // Mixes all the line ends: "\r\r" and "\n\r" each end a line and leave a blank one behind,
    // while "\r\n" is a single end. Were a lone "\r" not an end, a and b would share a line with
    // two TABs, and both would be lost.
    meanings.AddText("a\tfirst\rb\tsecond\r\rc\tthird\r\nd\tfourth\n\re\tfifth");
    EXPECT_EQ(meanings.size(), 5u);
    ASSERT_NE(meanings.Find(u"b"), nullptr);
    EXPECT_EQ(*meanings.Find(u"b"), u"second");
    ConfusableGroups groups;
    // The text ends in a lone "\r", which must not become part of d.
    groups.AddText("a\tb\rc\td\r");
    EXPECT_TRUE(groups.AreConfusable(u"c", u"d"));
    EXPECT_FALSE(groups.AreConfusable(u"b", u"c"));
    // Line numbers count each line end once, "\r\n" included.
    EXPECT_EQ(Flat(CheckMeaningsText("a\tone\rbroken\r\nb\ttwo\rbroken\n",
                                     [](std::u16string_view) { return true; })),
              (std::vector<std::pair<std::size_t, std::string>>{
                  {2, "the line is not \"grammar word<TAB>meaning\" in UTF-8 and is skipped"},
                  {4, "the line is not \"grammar word<TAB>meaning\" in UTF-8 and is skipped"}}));
}

} // namespace
