/*
 * Runs the grammar file maker as a separate process on a small tab-separated source and checks its
 * exit status and the files it leaves. The fixture makes a temp folder named after the process id,
 * puts src.tsv in it and runs the tool there, so tests can pass bare file names. A refused call
 * must leave no output file, while an accepted one is read back through LoadGrammarFile.
 */
#include "RunProgram.h"
#include "storage/GrammarLoad.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class MakeGrammarFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("zk-make-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "src.tsv", std::ios::binary)
            << "# a comment\n"
               "\xE3\x81\xB0\tA sentence with \xE3\x81\xB0.\tif; when\n"
               "\xE3\x81\xA6\tNo meaning here \xE3\x81\xA6.\n";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    int Run(std::vector<fs::path> args)
    {
        args.insert(args.begin(), fs::absolute(ZK_MAKE_GRAMMAR_FILE));
        return RunProgram(args, m_folder).code;
    }

    fs::path m_folder;
};

TEST_F(MakeGrammarFile, RefusesLevelsOtherThanOneAndTwoWithUsageStatus)
{
    for (const char* level : {"7", "0", "x", "-1", "1x", ""}) {
        SCOPED_TRACE(level);
        // The level is the text before the colon; "1x" shows that a valid leading digit is not
        // enough.
        EXPECT_EQ(Run({"out.dat", std::string(level) + ":src.tsv"}), 2);
        EXPECT_FALSE(fs::exists(m_folder / "out.dat"));
    }
    EXPECT_EQ(Run({"out.dat"}), 2);
}

TEST_F(MakeGrammarFile, WritesEntriesAndTheirMeaningsApart)
{
    ASSERT_EQ(Run({"--meanings", "meanings.tsv", "out.dat", "2:src.tsv"}), 0);
    GrammarStore store;
    ASSERT_EQ(LoadGrammarFile(m_folder / "out.dat", store), FileError::None);
    // The two data lines give three records: one more follows the last entry.
    ASSERT_EQ(store.size(), 3u);
    EXPECT_EQ(store[0].strExample, u"A sentence with \u3070.");
    EXPECT_EQ(store[0].nLevel, 2);
    EXPECT_EQ(store[1].nNum, 2);

    const std::string meanings = ReadAll(m_folder / "meanings.tsv");
    EXPECT_NE(meanings.find("\xE3\x81\xB0\tif; when\n"), std::string::npos);
    // The second source line has no third column, so its word must not appear in the meanings file
    // at all.
    EXPECT_EQ(meanings.find("\xE3\x81\xA6\t"), std::string::npos);
}

} // namespace

#endif
