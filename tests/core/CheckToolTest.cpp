// zettelkram-check run as a user runs it, on Linux and on Windows (where these
// tests run under Wine): its report, its dump byte for byte, its exit status,
// and the files beside the grammar file that it checks with it.

#include "RunProgram.h"
#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"
#include "storage/SaveJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Each test has a folder of its own, which the tool runs in: the files beside
// the grammar file are the test's alone.
class CheckTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-check-" + ProcessId() + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "JLPTGrammar.dat";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    Outcome RunCheck(std::vector<fs::path> args)
    {
        args.insert(args.begin(), CheckToolPath());
        return RunProgram(args, m_dir);
    }

    void Write(const GrammarStore& entries, const fs::path& path)
    {
        GrammarStore store = entries;
        store.push_back(store.back());
        WriteAll(path, SerializeGrammar(store));
    }
    void Write(const GrammarStore& entries) { Write(entries, m_path); }
    void WriteUnits(std::u16string_view text)
    {
        std::ofstream out(m_path, std::ios::binary);
        out << "\xFF\xFE";
        for (char16_t c : text)
            out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
    }

    fs::path m_dir;
    fs::path m_path;
};

TEST_F(CheckTool, CleanFileReportsCountsPerLevel)
{
    Write({{1, u"につけ,につけ", u"雨につけ風につけ思い出す", 1, 0},
           {2, u"ものの", u"買ったものの", 2, 0},
           {3, u"ばかりに", u"言ったばかりに", 2, 4}});
    const Outcome outcome = RunCheck({m_path});
    EXPECT_EQ(outcome.code, 0) << outcome.all();
    EXPECT_NE(outcome.out.find("3 entries (level 1: 1, level 2: 2, other: 0)"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("warning"), std::string::npos);
}

TEST_F(CheckTool, WarnsAboutEveryKindOfProblemWithItsLine)
{
    WriteUnits(u"1;につけ;雨につけ;1;0\r\n"
               u"2;ものの;買った;2\r\n"
               u"3x;a;a;2;0\r\n"
               u"9;b;b;1;0\r\n"
               u"5;c,d;c only;1;0\r\n"
               u"6;e;e;3;0\r\n"
               u"7;につけ;雨につけ;1;0\r\n"
               u"8;f;f;1;zero\r\n"
               u"9;か,ないかのうちに;来るか来ないかのうちに;1;0\r\n"
               u"9;か,ないかのうちに;来るか来ないかのうちに;1;0\n");
    const Outcome outcome = RunCheck({m_path});
    EXPECT_EQ(outcome.code, 1);
    const char* expected[] = {
        "line 2: fewer than four \";\"",
        "line 2: \"ものの\" does not occur in the example sentence",
        "line 3: the number field \"3x\" is not a number",
        "line 4: number 9 differs from the line number 4",
        "line 5: \"d\" does not occur in the example sentence",
        "line 6: level 3 is neither 1 nor 2",
        "line 7: the grammar word \"につけ\" is already on line 1",
        "line 8: the wrong-answer count field \"zero\" is not a number",
        "line 9: \"ないかのうちに\" is no longer in the sentence once \"か\" is blanked",
    };
    for (const char* text : expected)
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("line 1:"), std::string::npos) << outcome.out;
}

TEST_F(CheckTool, DumpEscapesAndKeepsTheReportOnStandardError)
{
    WriteUnits(u"1;a\\b\tc\rd\ne;\xD800x😀;1;0\r\n");
    const Outcome outcome = RunCheck({"--dump", m_path});
    EXPECT_EQ(outcome.code, 1); // the word does not occur in its sentence
    const std::string line = "1\ta\\\\b\\tc\\rd\\ne\t\\uD800x\xF0\x9F\x98\x80\t1\t0\n";
    EXPECT_EQ(outcome.out, line + line); // the entry and its trailer copy
}

// The same bytes on every system: no "\r" before a line's end, UTF-8 whatever
// the system's code page.
TEST_F(CheckTool, DumpIsExactlyTheseBytes)
{
    WriteUnits(u"1;につけ,につけ;雨につけ風につけ;1;0\r\n" // a comma word
               u"2;a\\b\tc\rd\ne;\xD800x😀;2;3\r\n" // escapes, a lone surrogate, a pair
               u"3;;;;\r\n" // every field empty
               u"4;ものの\r\n" // one ";" only
               u"5; x ; y ;2; 7\r\n" // blanks around fields
               u"6;a;a;-1;-5\r\n" // negative numbers
               u"7;last;no line end;1;0"); // never read
    const Outcome outcome = RunCheck({"--dump", m_path});
    EXPECT_EQ(outcome.code, 1);
    const std::string last = "6\ta\ta\t-1\t-5\n";
    // A number field without a number keeps the line before's value, a count
    // without one is 0; behind the last ";" every field is empty.
    EXPECT_EQ(outcome.out,
              "1\tにつけ,につけ\t雨につけ風につけ\t1\t0\n"
              "2\ta\\\\b\\tc\\rd\\ne\t\\uD800x\xF0\x9F\x98\x80\t2\t3\n"
              "3\t\t\t2\t0\n"
              "4\t\t\t2\t0\n"
              "5\t x \t y \t2\t7\n"
                  + last + last);
}

TEST_F(CheckTool, AFileWithAJapaneseNameIsCheckedAndDumped)
{
    const fs::path path = m_dir / u8"日本語の文法.dat";
    Write({{1, u"ものの", u"買ったものの", 2, 0}}, path);
    WriteAll(m_dir / "meanings.tsv", "ものの\teven though\n");
    const Outcome outcome = RunCheck({"--dump", path});
    EXPECT_EQ(outcome.code, 0) << outcome.all();
    EXPECT_EQ(outcome.out, "1\tものの\t買ったものの\t2\t0\n1\tものの\t買ったものの\t2\t0\n");
    EXPECT_EQ(outcome.err,
              PathUtf8(path)
                  + ": 1 entries (level 1: 0, level 2: 1, other: 0)\nalso checked: meanings.tsv\n");
}

// The groups and the meanings are checked against the entry words: those in
// the grammar file's folder, or those named instead.
TEST_F(CheckTool, CompanionFilesAreCheckedAgainstTheEntries)
{
    struct File
    {
        const char8_t* name;
        const char* text;
    };
    struct Row
    {
        const char* what;
        std::vector<File> files;
        std::vector<fs::path> options;
        int code;
        std::string out; // the report after its first line
        std::string err;
    };
    const std::string counts = "JLPTGrammar.dat: 3 entries (level 1: 1, level 2: 2, other: 0)\n";
    const Row rows[] = {
        {"none beside it", {}, {}, 0, "", ""},
        {"clean files beside it",
         {{u8"confusable.tsv", "# groups\nものの\tばかりに\n"},
          {u8"meanings.tsv", "ものの\teven though\nにつけ,につけ\twhenever\n"}},
         {},
         0,
         "also checked: confusable.tsv, meanings.tsv\n",
         ""},
        {"a group word that names no entry",
         {{u8"confusable.tsv", "# groups\nものの\tものを\n"}},
         {},
         1,
         "also checked: confusable.tsv\n"
         "warning: confusable.tsv line 2: the group word \"ものを\" names no entry\n1 warning\n",
         ""},
        {"a meaning whose word names no entry (a part of a comma word is none)",
         {{u8"meanings.tsv", "ものの\teven though\r\nにつけ\twhenever\r\n"}},
         {},
         1,
         "also checked: meanings.tsv\n"
         "warning: meanings.tsv line 2: the meaning's word \"につけ\" names no entry\n1 warning\n",
         ""},
        {"malformed lines",
         {{u8"confusable.tsv", "ものの\n"}, {u8"meanings.tsv", "\nものの even though\n"}},
         {},
         1,
         "also checked: confusable.tsv, meanings.tsv\n"
         "warning: confusable.tsv line 1: a group needs two different words; the line is skipped\n"
         "warning: meanings.tsv line 2: the line is not \"grammar word<TAB>meaning\" in UTF-8 and is "
         "skipped\n"
         "2 warnings\n",
         ""},
        {"a named file instead of the one beside it",
         {{u8"confusable.tsv", "ものの\tものを\n"},
          {u8"グループ.tsv", "ものの\tばかりに\n"},
          {u8"meanings.tsv", "もの\tthing\n"}},
         {"--groups", u8"グループ.tsv"},
         1,
         "also checked: グループ.tsv, meanings.tsv\n"
         "warning: meanings.tsv line 1: the meaning's word \"もの\" names no entry\n1 warning\n",
         ""},
        {"a named file that is missing",
         {},
         {"--meanings", "missing.tsv"},
         2,
         "",
         "zettelkram-check: the meanings file missing.tsv was not found.\n"},
        {"a named file that cannot be read",
         {},
         {"--groups", "."},
         2,
         "",
         "zettelkram-check: the groups file . could not be read.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        WriteUnits(u"1;につけ,につけ;雨につけ風につけ;1;0\r\n"
                   u"2;ものの;買ったものの;2;0\r\n"
                   u"3;ばかりに;言ったばかりに;2;0\r\n"
                   u"3;ばかりに;言ったばかりに;2;0\n");
        for (const File& file : row.files)
            WriteAll(m_dir / file.name, file.text);
        std::vector<fs::path> args = row.options;
        args.push_back("JLPTGrammar.dat");
        const Outcome outcome = RunCheck(args);
        EXPECT_EQ(outcome.code, row.code) << outcome.all();
        EXPECT_EQ(outcome.out, row.code == 2 ? "" : counts + row.out);
        EXPECT_EQ(outcome.err, row.err);
        TearDown();
    }
}

// Files the program reads as no entries, or only in part, and the journal of
// a save that was cut short: each is a warning, and the check writes nothing.
TEST_F(CheckTool, WarnsAboutWhatTheProgramCannotReadAndWritesNothing)
{
    const std::string utf8 = "1;につけ;雨につけ風につけ;1;0\r\n";
    GrammarStore store{{1, u"ものの", u"買ったものの", 2, 0}, {1, u"ものの", u"買ったものの", 2, 0}};
    const std::string saved = SerializeGrammar(store);
    struct Row
    {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> files; // beside the grammar file
        std::string warning;
    };
    const Row rows[] = {
        {"UTF-8 text",
         utf8 + utf8,
         {},
         "warning: JLPTGrammar.dat is UTF-8 text; Zettelkram reads UTF-16 grammar files\n"},
        {"an empty file", "", {}, "warning: JLPTGrammar.dat holds no grammar entries\n"},
        {"a UTF-8 line added",
         saved + "2;ばかりに;言ったばかりに;2;0\r\n",
         {},
         "warning: line 2: the rest of the file is not read: no CR LF in UTF-16 ends it (text added in "
         "UTF-8?)\n"},
        {"a journal left by a save",
         saved,
         {{"JLPTGrammar.dat.bak", saved}, {"JLPTGrammar.dat.bak.journal", FormatSaveJournal(SaveJournal{})}},
         "warning: a save of the file was cut short: its journal "
             + PathUtf8(fs::canonical(m_dir) / "JLPTGrammar.dat.bak.journal")
             + " is still there, and Zettelkram puts the file right from "
             + PathUtf8(fs::canonical(m_dir) / "JLPTGrammar.dat.bak") + " at its next start\n"},
        {"a companion file over 4 MiB",
         saved,
         {{"confusable.tsv", std::string((4 << 20) + 1, '\t')}},
         "warning: confusable.tsv: the file is larger than 4 MiB and is not read\n"},
        {"a companion line over 4 KiB",
         saved,
         {{"meanings.tsv", "ものの\t" + std::string(5000, 'x') + "\n"}},
         "warning: meanings.tsv line 1: the line is longer than 4 KiB and is skipped\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        WriteAll(m_path, row.bytes);
        for (const auto& [name, bytes] : row.files)
            WriteAll(m_dir / name, bytes);
        std::vector<std::pair<fs::path, std::string>> before;
        for (const auto& entry : fs::directory_iterator(m_dir))
            before.emplace_back(entry.path(), ReadAll(entry.path()));
        const Outcome outcome = RunCheck({"JLPTGrammar.dat"});
        EXPECT_EQ(outcome.code, 1) << outcome.all();
        EXPECT_NE(outcome.out.find(row.warning), std::string::npos) << outcome.out;
        std::vector<std::pair<fs::path, std::string>> after;
        for (const auto& entry : fs::directory_iterator(m_dir))
            after.emplace_back(entry.path(), ReadAll(entry.path()));
        EXPECT_TRUE(before == after);
        TearDown();
    }
}

TEST_F(CheckTool, UsageAndUnreadableFiles)
{
    const Outcome missing = RunCheck({m_dir / "no-such.dat"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("no-such.dat was not found."), std::string::npos) << missing.all();
    EXPECT_EQ(RunCheck({"--help"}).code, 0);
    EXPECT_EQ(RunCheck({}).code, 64);
    EXPECT_EQ(RunCheck({"--frobnicate", "x"}).code, 64);
    EXPECT_EQ(RunCheck({"--groups"}).code, 64);
    EXPECT_EQ(RunCheck({"x", "y"}).code, 64);
}

#ifndef _WIN32
// A FIFO is refused at once instead of waiting for a writer; `timeout` ends a
// tool that would wait. Windows has no FIFO among its files (its named pipes
// live apart, under \\.\pipe\), so there is nothing to test there.
TEST_F(CheckTool, AFifoIsRefusedAtOnce)
{
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome refused = RunProgram({"timeout", "10", CheckToolPath(), fifo}, m_dir);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find(fifo.string() + " is not a regular file."), std::string::npos)
        << refused.all();
}
#endif

} // namespace

namespace {

// The pattern window's files beside the grammar file: every kind of problem
// named with its line, and the font beside the file measuring the blanked
// sentence as the game draws it.
TEST_F(CheckTool, ChecksTheSentencesReadingsAndNeighboursBesideTheFile)
{
    Write({{1, u"が早いか", u"ベルが鳴るが早いか飛び出した。", 1, 0},
           {2, u"や否や", u"席に着くや否や話し始めた。", 1, 0},
           {3, u"なり", u"顔を見るなり泣き出した。", 1, 0}});
    std::string wide;
    for (int i = 0; i < 35; ++i)
        wide += "あ"; // 35 full-width characters: some 665 px
    WriteAll(m_dir / "sentences.tsv",
             "が早いか\t聞くが早いか走った。\tThe moment he heard, he ran.\t聞く=きく\n"
             "が早いか\t聞いてすぐ走った。\tNo pattern here.\t\n"
             "ない\t言うない。\tNo entry.\t\n"
             "や否や\t着くや否や"
                 + wide
                 + "。\tToo wide.\t\n"
                   "なり\t見るなり泣いた。\tRead.\t泣く=なく 見る=ミル 泣=na\n"
                   "なり\tonly two fields\n");
    WriteAll(m_dir / "readings.tsv", "や否や\t否=いな\t席=せき 窓=まど\nない\t\t\nなり\t見る=み\t\n");
    WriteAll(m_dir / "confusable.tsv", "が早いか\tや否や\tなり\n");
    WriteAll(m_dir / "neighbours.tsv",
             "が早いか\tや否や / なり\tWritten and vivid.\nや否や\tが早いか / なり\tStiff.\n");
    // The font is built where fontTools is (not in every build for Windows).
    const fs::path font = fs::path(ZK_TOOLS_DIR) / ".." / "share" / "zettelkram" / "shipped" / "azuki.ttf";
    std::error_code noFont;
    const bool bFont = fs::copy_file(font, m_dir / "azuki.ttf", noFont);
    const Outcome outcome = RunCheck({m_path});
    EXPECT_EQ(outcome.code, 1) << outcome.all();
    for (const char* expected : {
             "sentences.tsv line 2: the game finds no \"が早いか\" to blank in the sentence, so it is never "
             "asked",
             "sentences.tsv line 3: the sentence's word \"ない\" names no entry",
             "sentences.tsv line 4: the sentence, blanked, is",
             "sentences.tsv line 5: the read word \"泣く\" does not stand in the sentence",
             "sentences.tsv line 5: the reading \"na\" of \"泣\" is not kana",
             "sentences.tsv line 6: the line is not",
             "readings.tsv line 1: the read word \"窓\" does not stand in the entry's sentence",
             "readings.tsv line 2: the readings' word \"ない\" names no entry",
             "readings.tsv line 3: the read word \"見る\" does not stand in the pattern",
             "neighbours.tsv: no line says what sets \"なり\" apart in its group",
         })
        EXPECT_TRUE(outcome.out.find(expected) != std::string::npos
                    || (!bFont && std::string_view(expected).find("blanked") != std::string_view::npos))
            << expected << "\n"
            << outcome.out;
    // A reading in katakana is kana, and words that stand where they should pass.
    EXPECT_EQ(outcome.out.find("line 1: the read word \"聞く\""), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("\"ミル\""), std::string::npos) << outcome.out;
}

} // namespace
