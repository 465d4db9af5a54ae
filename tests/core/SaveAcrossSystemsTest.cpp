// The grammar file behaves alike on Linux and on Windows (where these tests run
// under Wine): a save that dies before its replace, a read-only target, files
// left by earlier saves, the empty path, and file names in Japanese. Behaviour
// that only one system has is marked where it is tested. Size limits and
// permission bits mean nothing to Windows; their cases stay with the Linux
// save's own tests.

#include "RunProgram.h"
#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "storage/GrammarSaveWin32.h"
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kDied = 12;

// One id for a run of the tests, kept by the processes a death test starts
// (on Windows these run the test again from its start), so that all of them
// use the same folder.
std::string RunId()
{
    static const std::string id = [] {
        if (const char* inherited = std::getenv("ZK_SAVE_TEST_RUN"))
            return std::string(inherited);
#ifdef _WIN32
        const std::string own = std::to_string(GetCurrentProcessId());
        _putenv_s("ZK_SAVE_TEST_RUN", own.c_str());
#else
        const std::string own = std::to_string(::getpid());
        ::setenv("ZK_SAVE_TEST_RUN", own.c_str(), 1);
#endif
        return own;
    }();
    return id;
}

void MakeReadOnly(const fs::path& path)
{
    // On Windows this sets the read-only attribute.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

GrammarStore Store(std::u16string_view example, int nIncorrect)
{
    GrammarStore store{GrammarRecord{1, u"につけ", std::u16string(example), 1, nIncorrect}};
    store.push_back(store.back());
    return store;
}

class SaveAcrossSystems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-across-" + RunId() + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveFolder();
        fs::create_directories(m_dir);
        m_path = m_dir / "JLPTGrammar.dat";
        ASSERT_TRUE(SaveGrammarFile(m_path, Store(u"雨につけ風につけ", 5)));
        m_oldBytes = ReadAll(m_path);
    }

    void TearDown() override { RemoveFolder(); }

    // Windows removes no read-only file, so the write bits come back first.
    void RemoveFolder()
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ignored))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(m_dir, ignored);
    }

    std::set<std::string> FileNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace(name.begin(), name.end());
        }
        return names;
    }

    fs::path m_dir;
    fs::path m_path;
    std::string m_oldBytes;
};

TEST_F(SaveAcrossSystems, ASaveThatDiesBeforeTheReplaceLeavesNothingOfItself)
{
    const GrammarStore store = Store(u"新しい例文", 6);
    SaveHooks dying;
    dying.beforeReplace = [] { std::_Exit(kDied); };

    EXPECT_EXIT(SaveGrammarFile(m_path, store, dying), ::testing::ExitedWithCode(kDied), "");
    EXPECT_EQ(ReadAll(m_path), m_oldBytes);
    EXPECT_EQ(FileNames(), std::set<std::string>{"JLPTGrammar.dat"});

    // The first save of a new file, likewise.
    const fs::path fresh = m_dir / "Fresh.dat";
    EXPECT_EXIT(SaveGrammarFile(fresh, store, dying), ::testing::ExitedWithCode(kDied), "");
    EXPECT_EQ(FileNames(), std::set<std::string>{"JLPTGrammar.dat"});

    ASSERT_TRUE(SaveGrammarFile(m_path, store));
    EXPECT_EQ(ReadAll(m_path), SerializeGrammar(store));
}

TEST_F(SaveAcrossSystems, AReadOnlyTargetIsLeftAsItIs)
{
    MakeReadOnly(m_path);
    EXPECT_FALSE(SaveGrammarFile(m_path, Store(u"新しい例文", 6)));
    EXPECT_EQ(ReadAll(m_path), m_oldBytes);
    EXPECT_EQ(FileNames(), std::set<std::string>{"JLPTGrammar.dat"});
}

TEST_F(SaveAcrossSystems, AReadOnlyLeftoverOfAnEarlierSaveDoesNotBlockSaving)
{
    const std::string leftover = "half a file";
    for (const bool bTargetExists : {true, false}) {
        SCOPED_TRACE(bTargetExists ? "target exists" : "no target");
        SetUp();
        if (!bTargetExists)
            fs::remove(m_path);
        WriteAll(m_dir / "JLPTGrammar.dat.saving", leftover);
        MakeReadOnly(m_dir / "JLPTGrammar.dat.saving");

        const GrammarStore store = Store(u"新しい例文", 6);
        EXPECT_TRUE(SaveGrammarFile(m_path, store));
        EXPECT_EQ(ReadAll(m_path), SerializeGrammar(store));
        std::set<std::string> expected{"JLPTGrammar.dat", "JLPTGrammar.dat.saving"};
#ifdef _WIN32
        // The Windows save uses this name itself. Beside a whole target the
        // leftover goes; without a target it may be the only copy and stays.
        if (bTargetExists)
            expected.erase("JLPTGrammar.dat.saving");
#endif
        EXPECT_EQ(FileNames(), expected);
        if (!bTargetExists) {
            EXPECT_EQ(ReadAll(m_dir / "JLPTGrammar.dat.saving"), leftover);
        }
        TearDown();
    }
}

TEST_F(SaveAcrossSystems, AnEmptyPathNamesNoFile)
{
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    GrammarStore store = Store(u"そのまま", 1);
    const GrammarStore kept = store;
    EXPECT_EQ(LoadGrammarFile(fs::path(), store), FileError::NotFound);
    EXPECT_EQ(store, kept);
    EXPECT_FALSE(SaveGrammarFile(fs::path(), store));
    fs::current_path(before);
    EXPECT_EQ(FileNames(), std::set<std::string>{"JLPTGrammar.dat"});
}

TEST_F(SaveAcrossSystems, MakeGrammarFileTakesJapaneseFileNames)
{
    WriteAll(m_dir / u8"文法.tsv", "\xE3\x81\xB0\tA sentence with \xE3\x81\xB0.\tif\n");
    ASSERT_EQ(RunProgram({fs::absolute(ZK_MAKE_GRAMMAR_FILE), u8"--meanings", u8"意味.tsv",
                          u8"日本語の文法.dat", u8"2:文法.tsv"},
                         m_dir)
                  .code,
              0);
    GrammarStore store;
    ASSERT_EQ(LoadGrammarFile(m_dir / u8"日本語の文法.dat", store), FileError::None);
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store[0].strExample, u"A sentence with \u3070.");
    EXPECT_NE(ReadAll(m_dir / u8"意味.tsv").find("\xE3\x81\xB0\tif\n"), std::string::npos);
}

#ifdef _WIN32

// The replace that fails after it moved the target away, as ReplaceFileW
// reports with ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 (no backup name given).
TEST_F(SaveAcrossSystems, AReplaceThatLostTheTargetKeepsTheNewFile)
{
    struct Row
    {
        const char* what;
        bool bBlockTarget; // something else then takes the target's name
        bool bSaved;
    };
    const Row rows[] = {
        {"the new file goes in place", false, true},
        {"the new file stays where it is", true, false},
    };
    const GrammarStore store = Store(u"新しい例文", 6);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        const ReplaceFileCall before = SetReplaceFileCall([&](const wchar_t* target, const wchar_t*) {
            DeleteFileW(target);
            if (row.bBlockTarget)
                CreateDirectoryW(target, nullptr);
            SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
            return false;
        });
        const bool bSaved = static_cast<bool>(SaveGrammarFile(m_path, store));
        SetReplaceFileCall(before);

        EXPECT_EQ(bSaved, row.bSaved);
        if (row.bSaved) {
            EXPECT_EQ(ReadAll(m_path), SerializeGrammar(store));
            EXPECT_EQ(FileNames(), std::set<std::string>{"JLPTGrammar.dat"});
        } else {
            EXPECT_EQ(ReadAll(m_dir / "JLPTGrammar.dat.saving"), SerializeGrammar(store));
        }
        TearDown();
    }
}

#endif

} // namespace
