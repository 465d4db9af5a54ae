#include "grammar/GrammarFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    int code = -1;
    std::string out; // standard output
    std::string all; // standard output followed by standard error
};

// `prefix` goes before the tool's path, e.g. a command that bounds its time.
Outcome RunCheck(const std::string& args, const std::string& prefix = "")
{
    const fs::path errFile = fs::temp_directory_path() / ("zk-check-err-" + std::to_string(::getpid()));
    const std::string command =
        prefix + std::string(ZK_TOOLS_DIR) + "/zettelkram-check " + args + " 2>" + errFile.string();
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.out.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    outcome.all = outcome.out + std::string(std::istreambuf_iterator<char>(err), {});
    fs::remove(errFile);
    return outcome;
}

class CheckTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = fs::temp_directory_path() / ("zk-check-" + std::to_string(::getpid()) + ".dat");
    }
    void TearDown() override { fs::remove(m_path); }

    void Write(const GrammarStore& entries)
    {
        GrammarStore store = entries;
        store.push_back(store.back());
        std::ofstream(m_path, std::ios::binary) << SerializeGrammar(store);
    }
    void WriteUnits(std::u16string_view text)
    {
        std::ofstream out(m_path, std::ios::binary);
        out << "\xFF\xFE";
        for (char16_t c : text)
            out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
    }

    fs::path m_path;
};

TEST_F(CheckTool, CleanFileReportsCountsPerLevel)
{
    Write({{1, u"につけ,につけ", u"雨につけ風につけ思い出す", 1, 0}, {2, u"ものの", u"買ったものの", 2, 0},
           {3, u"ばかりに", u"言ったばかりに", 2, 4}});
    const Outcome outcome = RunCheck(m_path.string());
    EXPECT_EQ(outcome.code, 0) << outcome.all;
    EXPECT_NE(outcome.out.find("3 entries (level 1: 1, level 2: 2, other: 0)"), std::string::npos) << outcome.out;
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
    const Outcome outcome = RunCheck(m_path.string());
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
    const Outcome outcome = RunCheck("--dump " + m_path.string());
    EXPECT_EQ(outcome.code, 1); // the word does not occur in its sentence
    const std::string line = "1\ta\\\\b\\tc\\rd\\ne\t\\uD800x\xF0\x9F\x98\x80\t1\t0\n";
    EXPECT_EQ(outcome.out, line + line); // the entry and its trailer copy
}

TEST_F(CheckTool, UsageAndUnreadableFiles)
{
    const Outcome missing = RunCheck((m_path.parent_path() / "no-such.dat").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.all.find("no-such.dat was not found."), std::string::npos) << missing.all;
    // A FIFO is refused at once instead of waiting for a writer; `timeout`
    // ends a tool that would wait.
    const fs::path fifo = m_path.parent_path() / ("zk-check-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome refused = RunCheck(fifo.string(), "timeout 10 ");
    fs::remove(fifo);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.all.find("was denied."), std::string::npos) << refused.all;
    EXPECT_EQ(RunCheck("--help").code, 0);
    EXPECT_EQ(RunCheck("").code, 64);
    EXPECT_EQ(RunCheck("--frobnicate x").code, 64);
}

} // namespace

#endif
