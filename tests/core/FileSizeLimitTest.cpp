// A file-size limit (ulimit -f) ends no program: once the start-up has set
// the file-size signal aside, every write past the limit fails, and the
// caller reports it as the failure it is.

#include "RunProgram.h"
#include "storage/FileSizeSignal.h"
#include "grammar/GrammarFile.h"
#include "storage/FirstCopy.h"
#include "storage/GrammarSave.h"
#include "review/ReviewLog.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kDone = 10;
constexpr int kFailed = 11;
constexpr rlim_t kLimit = 4096;

// `body` in a child under the limit, with the signal at its default action
// until IgnoreFileSizeSignal; its exit code, or 100 + the signal that ended it.
int UnderTheLimit(bool bStartUp, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        if (bStartUp)
            IgnoreFileSizeSignal();
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class FileSizeLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("zk-fsize-" + ProcessId());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(FileSizeLimit, AWritePastTheLimitFailsInsteadOfEndingTheProgram)
{
    const std::string big(2 * kLimit, 'x');
    struct Row
    {
        const char* what;
        std::function<int()> write;
        std::function<void()> check; // what the failed write left
        bool bEndedWithout; // without the start-up's call the limit ends the process
    };
    const fs::path log = m_dir / "JLPTGrammar.reviews.tsv";
    const fs::path copy = m_dir / "Copy.dat";
    const Row rows[] = {
        {"an answer appended to a log larger than the limit",
         [&] {
             ReviewLogAppender appender;
             if (!appender.Open(log))
                 return 1;
             return appender.Append(*ParseUtcTime("2024-05-01T09:15:02Z"), u"につけ", FsrsGrade::Good, 1)
                     == ReviewLogAppend::Failed
                 ? kFailed
                 : kDone;
         },
         [&] { EXPECT_EQ(fs::file_size(log), 2 * kLimit); }, true},
        {"a new file larger than the limit",
         [&] { return CreateFileOnce(copy, big) == CreateFileResult::Failed ? kFailed : kDone; },
         // The save's own writes hold the signal back by themselves.
         [&] { EXPECT_FALSE(fs::exists(copy)); }, false},
    };
    for (const Row& row : rows) {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << "time\tword\tgrade\tms\n"
                                                               << std::string(2 * kLimit - 20, '#') << "\n";
        ASSERT_EQ(fs::file_size(log), 2 * kLimit);
        // The signal's default action ends the process: the fault the start-up
        // mends.
        EXPECT_EQ(UnderTheLimit(false, row.write), row.bEndedWithout ? 100 + SIGXFSZ : kFailed) << row.what;
        EXPECT_EQ(UnderTheLimit(true, row.write), kFailed) << row.what;
        row.check();
    }
}

TEST_F(FileSizeLimit, TheCheckToolSaysItsOutputWasCutShort)
{
    GrammarStore store;
    for (int i = 1; i <= 500; ++i) {
        const std::u16string word = u"につけ" + std::u16string(1, static_cast<char16_t>(u'一' + i));
        store.push_back(GrammarRecord{i, word, u"雨" + word + u"、故郷を思い出す。", 1, i});
    }
    store.push_back(store.back());
    const fs::path file = m_dir / "JLPTGrammar.dat";
    ASSERT_TRUE(SaveGrammarFile(file, store));
    // The dump goes to a file beyond the limit (in 512-byte blocks).
    const Outcome outcome =
        RunProgram({"sh", "-c", "ulimit -f 8 && exec \"$0\" --dump \"$1\"", CheckToolPath(), file}, m_dir);
    EXPECT_EQ(outcome.code, 74) << outcome.err;
    EXPECT_NE(outcome.err.find("the output could not be written in full"), std::string::npos) << outcome.err;
}

} // namespace

#endif
