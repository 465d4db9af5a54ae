// A file rewritten in place (several hard links, or a folder the user cannot
// write) is whole after every failure: a crash at any step of the save, a
// full disk or a size limit at any of its writes, or a kill at a random
// moment leaves the old contents, the new ones, or contents that the next
// load puts back to the old ones from the copy, and says so.

#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSaved = 10;
constexpr int kCrashed = 12;
// A load's outcome comes back as kLoaded + SaveRecovery::Outcome.
constexpr int kLoaded = 20;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GrammarStore Store(int nEntries, int nIncorrect)
{
    GrammarStore store;
    for (int i = 1; i <= nEntries; ++i)
        store.push_back(
            GrammarRecord{i, u"につけ", u"雨につけ風につけ、故郷を思い出す。", 1 + i % 2, nIncorrect + i});
    store.push_back(store.back());
    return store;
}

int Status(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` in a child process as an ordinary user, so that folder
// permissions apply also when the tests run as root.
int AsUser(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    return Status(pid);
}

// The names a save reports to a hook, collected in a child process.
std::vector<std::string> NamesSeen(
    const std::function<void(const std::function<void(std::string_view)>&)>& save)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    AsUser([&] {
        ::close(fds[0]);
        save([&](std::string_view name) {
            const std::string line = std::string(name) + "\n";
            (void)!::write(fds[1], line.data(), line.size());
        });
        return 0;
    });
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    std::vector<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

// The ways a file comes to be rewritten in place.
enum class Layout
{
    HardLink, // a second name in the same folder: the copy goes beside
    ReadOnlyFolder, // the copy goes to the state folder
    HardLinkInReadOnly, // both: the state folder's copy is found by inode
};

struct LayoutCase
{
    const char* what;
    Layout layout;
};

const LayoutCase kLayouts[] = {
    {"hard link", Layout::HardLink},
    {"read-only folder", Layout::ReadOnlyFolder},
    {"hard link in a read-only folder", Layout::HardLinkInReadOnly},
};

class InPlaceRewrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path()
            / ("zk-inplace-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        Clear();
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(m_root / "data", fs::perms::all, ignored);
        fs::remove_all(m_root, ignored);
    }

    // A fresh folder holding the old file laid out for `layout`.
    void Prepare(Layout layout, const GrammarStore& old)
    {
        Clear();
        fs::create_directories(m_root / "data");
        fs::create_directories(m_root / "state-parent");
        fs::permissions(m_root, fs::perms::all);
        fs::permissions(m_root / "data", fs::perms::all);
        fs::permissions(m_root / "state-parent", fs::perms::all);
        ASSERT_TRUE(SaveGrammarFile(m_path, old));
        fs::permissions(m_path,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                            | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        m_oldBytes = ReadAll(m_path);
        if (layout != Layout::ReadOnlyFolder)
            fs::create_hard_link(m_path, m_root / "data" / "shared.dat");
        if (layout != Layout::HardLink)
            fs::permissions(m_root / "data",
                            fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }

    int Save(const GrammarStore& store, const SaveHooks& hooks = {}) const
    {
        return AsUser([&] {
            const GrammarSaveResult result = SaveGrammarFile(m_path, store, m_state, hooks);
            return result ? kSaved : static_cast<int>(result.failure);
        });
    }

    int Load(const SaveHooks& hooks = {}) const
    {
        return AsUser([&] {
            GrammarStore store;
            const GrammarLoadResult result = LoadGrammarFileRecovering(m_path, m_state, store, hooks);
            return result.error == FileError::None ? kLoaded + static_cast<int>(result.recovery.outcome) : 1;
        });
    }

    // Files of the folder and the state folder besides the grammar file, its
    // link and its .bak: what a save left behind.
    std::set<std::string> Leftovers() const
    {
        std::set<std::string> names;
        for (const fs::path& dir : {m_root / "data", m_state}) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(dir, ignored)) {
                const std::string name = entry.path().filename().string();
                if (name != "JLPTGrammar.dat" && name != "shared.dat" && name != "JLPTGrammar.dat.bak")
                    names.insert(name);
            }
        }
        return names;
    }

    bool Whole(const std::string& bytes, const std::string& newBytes) const
    {
        return bytes == m_oldBytes || bytes == newBytes;
    }

    fs::path m_root;
    fs::path m_path = fs::path();
    fs::path m_state = fs::path();
    std::string m_oldBytes;

private:
    void Clear()
    {
        TearDown();
        m_path = m_root / "data" / "JLPTGrammar.dat";
        m_state = m_root / "state-parent" / "zettelkram";
    }
};

constexpr int kOutcomeNone = kLoaded + static_cast<int>(SaveRecovery::Outcome::None);
constexpr int kOutcomeRestored = kLoaded + static_cast<int>(SaveRecovery::Outcome::Restored);

TEST_F(InPlaceRewrite, ACrashAtEveryStepIsOldNewOrPutBackAtTheNextLoad)
{
    const GrammarStore old = Store(300, 0);
    // Growing writes a tail first; shrinking cuts the file back.
    const std::pair<const char*, GrammarStore> stores[] = {{"growing", Store(400, 7)},
                                                           {"shrinking", Store(200, 7)}};
    for (const LayoutCase& layout : kLayouts) {
        // Named copies, not structured bindings: lambdas capture them on
        // every compiler the project builds with.
        for (const auto& sized : stores) {
            const char* const size = sized.first;
            const GrammarStore& store = sized.second;
            Prepare(layout.layout, old);
            const std::vector<std::string> steps = NamesSeen([&](const auto& seen) {
                SaveHooks hooks;
                hooks.atStep = seen;
                SaveGrammarFile(m_path, store, m_state, hooks);
            });
            ASSERT_GE(steps.size(), 6u) << layout.what;
            const std::string newBytes = SerializeGrammar(store);
            int nRestored = 0;
            for (const std::string& step : steps) {
                const std::string what = std::string(layout.what) + ", " + size + ", crash at " + step;
                Prepare(layout.layout, old);
                SaveHooks hooks;
                hooks.atStep = [&](std::string_view at) {
                    if (at == step)
                        ::_exit(kCrashed);
                };
                ASSERT_EQ(Save(store, hooks), kCrashed) << what;
                const std::string crashed = ReadAll(m_path);
                const bool bTorn = !Whole(crashed, newBytes);
                nRestored += bTorn;

                EXPECT_EQ(Load(), bTorn ? kOutcomeRestored : kOutcomeNone) << what;
                EXPECT_TRUE(Whole(ReadAll(m_path), newBytes)) << what;
                if (bTorn) {
                    EXPECT_TRUE(ReadAll(m_path) == m_oldBytes) << what;
                }
                if (layout.layout != Layout::ReadOnlyFolder) {
                    EXPECT_TRUE(ReadAll(m_root / "data" / "shared.dat") == ReadAll(m_path)) << what;
                }
                // The load clears what the crash left (a copy in the state
                // folder without its journal, a temporary file), and the next
                // save finds nothing in its way.
                EXPECT_EQ(Leftovers(), std::set<std::string>{}) << what;
                EXPECT_EQ(Save(store), kSaved) << what;
                EXPECT_TRUE(ReadAll(m_path) == newBytes) << what;
                EXPECT_EQ(Leftovers(), std::set<std::string>{}) << what;
            }
            // A growing file is torn between its tail and its overwrite.
            if (store.size() > old.size()) {
                EXPECT_GE(nRestored, 1) << layout.what << ", " << size;
            }
        }
    }
}

TEST_F(InPlaceRewrite, AFullDiskOrASizeLimitAtAnyWriteLeavesTheOldFile)
{
    const GrammarStore old = Store(300, 0);
    const GrammarStore store = Store(400, 7);
    const std::pair<int, SaveFailure> errors[] = {{ENOSPC, SaveFailure::DiskFull},
                                                  {EFBIG, SaveFailure::TooLarge}};
    for (const LayoutCase& layout : kLayouts) {
        Prepare(layout.layout, old);
        const std::vector<std::string> writes = NamesSeen([&](const auto& seen) {
            SaveHooks hooks;
            hooks.writeError = [&](std::string_view name) {
                seen(name);
                return 0;
            };
            SaveGrammarFile(m_path, store, m_state, hooks);
        });
        // A folder that takes no copy has it made in the state folder, made
        // first: a full disk is told as such there too.
        std::vector<std::string> expected = {"backup: write", "journal: write", "tail write", "overwrite"};
        if (layout.layout != Layout::HardLink)
            expected.insert(expected.begin(), "state folder");
        ASSERT_EQ(writes, expected) << layout.what;
        for (const std::string& write : writes) {
            for (const auto& errorCase : errors) {
                const auto error = errorCase.first;
                const auto failure = errorCase.second;
                const std::string what =
                    std::string(layout.what) + ", " + write + " fails with " + std::to_string(error);
                Prepare(layout.layout, old);
                SaveHooks hooks;
                hooks.writeError = [&](std::string_view name) { return name == write ? error : 0; };
                EXPECT_EQ(Save(store, hooks), static_cast<int>(failure)) << what;
                EXPECT_TRUE(ReadAll(m_path) == m_oldBytes) << what;
                EXPECT_EQ(Leftovers(), std::set<std::string>{}) << what;
                EXPECT_EQ(Load(), kOutcomeNone) << what;
            }
        }
    }
}

// A copy-on-write file system out of space fails the overwrite and its undo
// alike, and the journal stays. The next save (a later game's, or the last
// one at the program's end) puts the file back from the copy first and then
// saves, once there is space again; while there is none, it says the disk is
// full and leaves the file to the copy. A load meanwhile reads the copy.
TEST_F(InPlaceRewrite, AnOverwriteThatCannotBeUndoneIsPutRightByTheNextSaveOrLoad)
{
    const GrammarStore old = Store(300, 0);
    const GrammarStore store = Store(400, 7);
    const GrammarStore later = Store(400, 8);
    enum class Holds
    {
        Torn, // neither the old contents nor those of a save: the copy brings the old back
        Old,
        Store,
        Later,
    };
    enum class Action
    {
        SaveStore,
        SaveLater,
        Load,
    };
    struct Step
    {
        Action action;
        std::set<std::string> failingWrites; // each fails with ENOSPC
        int expected; // a save's kSaved or failure, a load's kLoaded + outcome
        Holds holds; // the file after the step
    };
    const std::set<std::string> none;
    const std::set<std::string> cannotUndo = {"overwrite", "undo"};
    const std::set<std::string> cannotRestore = {"restore"};
    const int kDiskFull = static_cast<int>(SaveFailure::DiskFull);
    const int kRestoreFailed = kLoaded + static_cast<int>(SaveRecovery::Outcome::RestoreFailed);
    const std::pair<const char*, std::vector<Step>> rows[] = {
        {"space is back at the next save", {{Action::SaveLater, none, kSaved, Holds::Later}}},
        {"still full at the next save, space back at the one after",
         {{Action::SaveLater, cannotRestore, kDiskFull, Holds::Torn},
          {Action::SaveLater, none, kSaved, Holds::Later}}},
        {"put back, then full again for the new contents",
         {{Action::SaveLater, cannotUndo, kDiskFull, Holds::Torn},
          {Action::SaveLater, none, kSaved, Holds::Later}}},
        {"put back, and the new contents need no more room than the old",
         {{Action::SaveStore, {"tail write"}, kDiskFull, Holds::Old},
          {Action::SaveStore, none, kSaved, Holds::Store}}},
        {"a load while still full reads the copy, the next save heals",
         {{Action::Load, cannotRestore, kRestoreFailed, Holds::Torn},
          {Action::SaveLater, none, kSaved, Holds::Later}}},
        {"a load with space back puts the file back",
         {{Action::Load, none, kOutcomeRestored, Holds::Old},
          {Action::SaveLater, none, kSaved, Holds::Later}}},
    };
    for (const LayoutCase& layout : kLayouts) {
        for (const auto& row : rows) {
            const std::string what = std::string(layout.what) + ", " + row.first;
            Prepare(layout.layout, old);
            SaveHooks full;
            full.writeError = [&](std::string_view name) {
                return cannotUndo.contains(std::string(name)) ? ENOSPC : 0;
            };
            ASSERT_EQ(Save(store, full), kDiskFull) << what;
            const std::string torn = ReadAll(m_path);
            ASSERT_FALSE(Whole(torn, SerializeGrammar(store))) << what;
            for (std::size_t i = 0; i < row.second.size(); ++i) {
                const Step& step = row.second[i];
                const std::string stepWhat = what + ", step " + std::to_string(i + 1);
                SaveHooks hooks;
                hooks.writeError = [&](std::string_view name) {
                    return step.failingWrites.contains(std::string(name)) ? ENOSPC : 0;
                };
                if (step.action == Action::Load) {
                    EXPECT_EQ(AsUser([&] {
                                  GrammarStore loaded;
                                  const GrammarLoadResult result =
                                      LoadGrammarFileRecovering(m_path, m_state, loaded, hooks);
                                  // The copy's entries, never the torn file's.
                                  return result.error == FileError::None && loaded == old
                                      ? kLoaded + static_cast<int>(result.recovery.outcome)
                                      : 1;
                              }),
                              step.expected)
                        << stepWhat;
                } else {
                    EXPECT_EQ(Save(step.action == Action::SaveStore ? store : later, hooks), step.expected)
                        << stepWhat;
                }
                const std::string bytes = ReadAll(m_path);
                switch (step.holds) {
                case Holds::Torn:
                    EXPECT_TRUE(bytes != m_oldBytes && bytes != SerializeGrammar(store)
                                && bytes != SerializeGrammar(later))
                        << stepWhat;
                    break;
                case Holds::Old:
                    EXPECT_TRUE(bytes == m_oldBytes) << stepWhat;
                    break;
                case Holds::Store:
                    EXPECT_TRUE(bytes == SerializeGrammar(store)) << stepWhat;
                    break;
                case Holds::Later:
                    EXPECT_TRUE(bytes == SerializeGrammar(later)) << stepWhat;
                    break;
                }
                if (layout.layout != Layout::ReadOnlyFolder) {
                    EXPECT_TRUE(ReadAll(m_root / "data" / "shared.dat") == bytes) << stepWhat;
                }
            }
            // Healed: nothing is left for a load to put right.
            EXPECT_EQ(Leftovers(), std::set<std::string>{}) << what;
            EXPECT_EQ(Load(), kOutcomeNone) << what;
        }
    }
}

TEST_F(InPlaceRewrite, ASizeLimitBelowTheFileOrItsNewSizeLeavesTheOldFile)
{
    const GrammarStore old = Store(300, 0);
    const GrammarStore store = Store(400, 7);
    const std::size_t oldSize = SerializeGrammar(old).size();
    const std::pair<const char*, rlim_t> limits[] = {
        {"below the old size", static_cast<rlim_t>(oldSize / 2)},
        {"between the old and the new size", static_cast<rlim_t>(oldSize + 100)},
    };
    for (const LayoutCase& layout : kLayouts) {
        for (const auto& limited : limits) {
            const char* const what = limited.first;
            const rlim_t limit = limited.second;
            Prepare(layout.layout, old);
            const int result = AsUser([&] {
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit fsize{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &fsize);
                const GrammarSaveResult saved = SaveGrammarFile(m_path, store, m_state);
                return saved ? kSaved : static_cast<int>(saved.failure);
            });
            EXPECT_EQ(result, static_cast<int>(SaveFailure::TooLarge)) << layout.what << ", " << what;
            EXPECT_TRUE(ReadAll(m_path) == m_oldBytes) << layout.what << ", " << what;
            EXPECT_EQ(Leftovers(), std::set<std::string>{}) << layout.what << ", " << what;
        }
    }
}

TEST_F(InPlaceRewrite, ACopyThatDoesNotMatchItsJournalIsNeverWrittenBack)
{
    const GrammarStore old = Store(300, 0);
    const GrammarStore store = Store(400, 7);
    for (const LayoutCase& layout : kLayouts) {
        Prepare(layout.layout, old);
        SaveHooks crash;
        crash.atStep = [](std::string_view step) {
            if (step == "tail written")
                ::_exit(kCrashed);
        };
        ASSERT_EQ(Save(store, crash), kCrashed) << layout.what;
        const std::string torn = ReadAll(m_path);
        // The copy is damaged after the crash.
        fs::path copy = m_path;
        copy += ".bak";
        if (layout.layout != Layout::HardLink) {
            for (const auto& entry : fs::directory_iterator(m_state)) {
                if (entry.path().extension() == ".bak")
                    copy = entry.path();
            }
        }
        const std::string damaged = ReadAll(copy).substr(0, 100);
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << damaged;

        EXPECT_EQ(Load(), kLoaded + static_cast<int>(SaveRecovery::Outcome::CopyMismatch)) << layout.what;
        EXPECT_TRUE(ReadAll(m_path) == torn) << layout.what;
        // A copy that a journal names stays, whatever it holds.
        EXPECT_TRUE(ReadAll(copy) == damaged) << layout.what;
        EXPECT_EQ(Save(store), static_cast<int>(SaveFailure::JournalOpen)) << layout.what;
        EXPECT_TRUE(ReadAll(m_path) == torn) << layout.what;
    }
}

TEST_F(InPlaceRewrite, ContentsThatDoNotLoadAreNeverCopiedOrOverwritten)
{
    Prepare(Layout::HardLink, Store(3, 0));
    const std::string backup = m_oldBytes;
    std::ofstream(m_path.string() + ".bak", std::ios::binary) << backup;
    const std::string utf8 = "1;につけ;雨につけ風につけ;1;0\n";
    std::ofstream(m_path, std::ios::binary | std::ios::trunc) << utf8;
    EXPECT_EQ(Save(Store(3, 1)), static_cast<int>(SaveFailure::NotGrammarFile));
    EXPECT_EQ(ReadAll(m_path), utf8);
    EXPECT_TRUE(ReadAll(m_path.string() + ".bak") == backup);
}

// Reads the steps a child save reports on `fd`, one per line, until `step`
// (true) or the end of the pipe (false).
bool WaitForStep(int fd, std::string_view step)
{
    std::string line;
    for (char c; ::read(fd, &c, 1) == 1;) {
        if (c != '\n') {
            line += c;
        } else if (line == step) {
            return true;
        } else {
            line.clear();
        }
    }
    return false;
}

// A CI-sized run of the kill trials: the save is killed at random moments,
// half of them anywhere in the save and half within the rewrite itself (from
// the journal on), and the next load finds the old file, the new one, or puts
// the old one back.
TEST_F(InPlaceRewrite, RandomKillsLeaveTheFileWholeAtTheNextLoad)
{
    const GrammarStore old = Store(20000, 0);
    const GrammarStore store = Store(24000, 9);
    const std::string newBytes = SerializeGrammar(store);
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    // Starts a save that reports its steps on the pipe it returns.
    const auto startSave = [&](pid_t& pid) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(99);
            SaveHooks hooks;
            hooks.atStep = [&](std::string_view step) {
                const std::string line = std::string(step) + "\n";
                (void)!::write(fds[1], line.data(), line.size());
            };
            ::_exit(SaveGrammarFile(m_path, store, m_state, hooks) ? kSaved : 1);
        }
        ::close(fds[1]);
        return fds[0];
    };
    for (const LayoutCase& layout : kLayouts) {
        // How long a save and its rewrite take here, to spread the kills over them.
        Prepare(layout.layout, old);
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        int fd = startSave(pid);
        ASSERT_TRUE(WaitForStep(fd, "journal: replaced")) << layout.what;
        const auto journalled = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitForStep(fd, "journal removed")) << layout.what;
        const auto end = std::chrono::steady_clock::now();
        ::close(fd);
        ASSERT_EQ(Status(pid), kSaved) << layout.what;
        const auto micros = [](auto d) {
            return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
        };
        const long long nSave = micros(end - start);
        const long long nRewrite = micros(end - journalled);

        int nRestored = 0;
        const int nTrials = 20;
        for (int trial = 0; trial < nTrials; ++trial) {
            Prepare(layout.layout, old);
            fd = startSave(pid);
            const bool bInRewrite = trial % 2 == 1;
            if (bInRewrite)
                WaitForStep(fd, "journal: replaced");
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long long>(0, bInRewrite ? nRewrite : nSave)(random)));
            ::kill(pid, SIGKILL);
            ::close(fd);
            const int status = Status(pid);
            ASSERT_TRUE(status == kSaved || status == 100 + SIGKILL) << layout.what << ": " << status;
            const bool bTorn = !Whole(ReadAll(m_path), newBytes);
            const int loaded = Load();
            EXPECT_EQ(loaded, bTorn ? kOutcomeRestored : kOutcomeNone) << layout.what << ", trial " << trial;
            EXPECT_TRUE(Whole(ReadAll(m_path), newBytes)) << layout.what << ", trial " << trial;
            nRestored += loaded == kOutcomeRestored;
        }
        std::printf("%s: %d kills, %d torn files put back at the next load\n", layout.what, nTrials,
                    nRestored);
    }
}

} // namespace

#endif
