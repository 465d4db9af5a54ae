/*
 * Checks that writing a state file either replaces it whole or leaves the earlier contents in
 * place. The fixture gives the test its own folder, and the test compares the file's bytes and
 * also the set of names in that folder, so a stray temporary file is caught as well as a damaged
 * one. Failures come from a hook, a real process limit and a missing folder.
 */
#include "storage/StateFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef _WIN32
#include <cerrno>
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace {

class StateFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-state-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left this folder, and its files would upset
        // the name checks.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "0123456789abcdef.schedule";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
    fs::path m_path;
};

TEST_F(StateFileTest, WritesWholeOrLeavesTheFileThatWasThere)
{
    const std::string first(3000, 'a'), second(5000, 'b');
    ASSERT_TRUE(WriteStateFile(m_path, first));
    EXPECT_EQ(Read(), first);
    ASSERT_TRUE(WriteStateFile(m_path, second));
    EXPECT_EQ(Read(), second);
    EXPECT_EQ(Names(), std::set<std::string>{m_path.filename().string()});

#ifndef _WIN32
    // A full disk or a size limit halfway: the file stays as it was, and no
    // temporary file is left.
    for (const auto& [error, failure] :
         {std::pair{ENOSPC, SaveFailure::DiskFull}, std::pair{EFBIG, SaveFailure::TooLarge}}) {
        SaveHooks hooks;
        // The init-capture makes an ordinary copy, since lambdas could not capture structured
        // bindings before C++20.
        hooks.writeError = [error = error](std::string_view) { return error; };
        EXPECT_EQ(WriteStateFile(m_path, first, hooks).failure, failure);
        EXPECT_EQ(Read(), second);
        EXPECT_EQ(Names(), std::set<std::string>{m_path.filename().string()});
    }
    // A real size limit fails the write and does not end the program.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    // Only the soft limit drops, so it can be raised again. Passing it sends SIGXFSZ, which ends a
    // process by default.
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is checked after the limit is restored, because the limit covers every file this
    // process writes.
    const GrammarSaveResult limited = WriteStateFile(m_path, std::string(10000, 'c'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(limited.failure, SaveFailure::TooLarge);
    EXPECT_EQ(Read(), second);
#endif

    // A folder that is not there.
    EXPECT_FALSE(WriteStateFile(m_dir / "gone" / "x.schedule", first));
}

} // namespace
