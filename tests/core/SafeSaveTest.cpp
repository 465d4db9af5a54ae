// The save must never leave a damaged grammar file: each failure leaves the
// old file byte for byte and no temporary file behind.

#include "grammar/GrammarFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSaved = 10;
constexpr int kRefused = 11;
constexpr int kCrashed = 12;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GrammarStore BigStore()
{
    GrammarStore store;
    for (int i = 1; i <= 500; ++i)
        store.push_back(GrammarRecord{i, u"につけ", u"雨につけ風につけ、故郷を思い出す。", 1, i});
    store.push_back(store.back());
    return store;
}

// Runs `body` in a child process (privileges dropped first when running as
// root, so that folder permissions apply) and returns its exit code.
int InChild(bool bDropPrivileges, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (bDropPrivileges && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class SafeSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-save-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::permissions(m_dir, fs::perms::all);
        m_path = m_dir / "JLPTGrammar.dat";
        GrammarStore old{GrammarRecord{1, u"old", u"old file", 2, 5}};
        old.push_back(old.back());
        ASSERT_TRUE(SaveGrammarFile(m_path, old));
        m_oldBytes = ReadAll(m_path);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
    fs::path m_path;
    std::string m_oldBytes;
};

TEST_F(SafeSave, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    struct Row
    {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& file)> prepare;
        bool bDropPrivileges;
        std::function<int(const fs::path& file)> save;
        int expected;
    };
    const GrammarStore store = BigStore();
    const auto plainSave = [&](const fs::path& file) {
        return SaveGrammarFile(file, store) ? kSaved : kRefused;
    };
    const Row rows[] = {
        {"short write on a size limit",
         [](const fs::path&, const fs::path&) {},
         false,
         [&](const fs::path& file) {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return plainSave(file);
         },
         kRefused},
        {"read-only target",
         [](const fs::path&, const fs::path& file) { fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         false, plainSave, kRefused},
        {"folder not writable",
         [](const fs::path& dir, const fs::path& file) {
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                 | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         true, plainSave, kRefused},
        {"crash before the replace",
         [](const fs::path&, const fs::path&) {},
         false,
         [&](const fs::path& file) {
             SaveHooks hooks;
             hooks.beforeReplace = [] { ::_exit(kCrashed); };
             return SaveGrammarFile(file, store, hooks) ? kSaved : kRefused;
         },
         kCrashed},
    };
    for (const Row& row : rows) {
        SetUp();
        row.prepare(m_dir, m_path);
        EXPECT_EQ(InChild(row.bDropPrivileges, [&] { return row.save(m_path); }), row.expected) << row.what;
        EXPECT_EQ(ReadAll(m_path), m_oldBytes) << row.what;
        EXPECT_EQ(FilesInFolder(), 1u) << row.what;
        TearDown();
    }
}

TEST_F(SafeSave, ReplacingKeepsThePermissionsAndWritesTheWholeStore)
{
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const GrammarStore store = BigStore();
    ASSERT_TRUE(SaveGrammarFile(m_path, store));
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadAll(m_path), SerializeGrammar(store));
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace

#endif
