// The save must never leave a damaged grammar file: each failure leaves the
// old file byte for byte and no temporary file behind, a crash leaves at most
// one, and the contents reach the real file wherever links lead.

#include "grammar/GrammarFile.h"
#include "storage/FirstCopy.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace fs = std::filesystem;

namespace {

// Exit codes with which a child process tells the test how its save went. They keep clear of the
// 99 of InChild and of the 100 and more that ExitCode gives for a signal, so an accident is not
// taken for a result.
constexpr int kSaved = 10;
constexpr int kRefused = 11;
constexpr int kCrashed = 12;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected contents fails without an exception.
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
    // The last record is repeated as the trailer that ends a store.
    store.push_back(store.back());
    return store;
}

// A set, because a folder is listed in no particular order. Names with a leading dot are included,
// which the temporary files have.
std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// The inode shows how a file was written: rewriting it in place keeps the number, while renaming
// another file over it brings that file's number. Links are followed, and 0 stands for a file that
// cannot be reached.
ino_t Inode(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Files under `dir` that a save leaves only while it runs.
std::size_t SavingFiles(const fs::path& dir)
{
    std::size_t n = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        n += entry.path().filename().string().ends_with(".saving");
    return n;
}

// A size limit far below the store's size, with SIGXFSZ at its default action.
void LimitFileSize()
{
    // At its default action the signal ends the process at the first write past the limit, so a
    // save survives here only if it deals with the signal itself.
    std::signal(SIGXFSZ, SIG_DFL);
    // The hard limit is lowered too, which a process without privileges cannot undo. This is
    // therefore called only in child processes.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Waits for the child and folds both ways of ending into one number: an exit with 10 gives 10, a
// death by SIGKILL (9) gives 109.
int ExitCode(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` in a child process (privileges dropped first when running as
// root, so that folder permissions apply) and returns its exit code.
int InChild(bool bDropPrivileges, const std::function<int()>& body)
{
    // The fork keeps resource limits, signal dispositions, the user id and the umask away from the
    // test process, and lets a hook end the process in the middle of a save. Checks belong in the
    // parent, as the child hands back nothing but its exit code.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group. If either call fails, 99 fails the row, where going on as root would pass
        // over the folder permissions under test.
        if (bDropPrivileges && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    return ExitCode(pid);
}

// Gives each test a folder of its own holding one small grammar file, whose bytes are kept for
// comparison. The tests built on a table call SetUp and TearDown again for each row, on top of the
// calls by the framework, so both must work whether the folder is there or not.
class SafeSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test runs side by side apart.
        m_dir = fs::temp_directory_path()
            / ("zk-save-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Set explicitly, since the umask narrows the mode of a new folder. The user that InChild
        // switches to must be able to create files here.
        fs::permissions(m_dir, fs::perms::all);
        m_path = m_dir / "JLPTGrammar.dat";
        GrammarStore old{GrammarRecord{1, u"old", u"old file", 2, 5}};
        old.push_back(old.back());
        ASSERT_TRUE(SaveGrammarFile(m_path, old));
        // Taken from the file as saved, so that later comparisons are byte for byte.
        m_oldBytes = ReadAll(m_path);
    }

    void TearDown() override
    {
        // A row may have taken away the folder's write permission, without which its entries
        // cannot be removed. Errors are ignored because the folder may be gone already, as in the
        // framework's call after the last row.
        std::error_code ignored;
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
        fs::remove_all(StateFolder().parent_path(), ignored);
    }

    // Where a file in a folder that takes no copy has its copy made; its
    // parent is open to the user the children run as.
    fs::path StateFolder() const { return fs::path(m_dir.string() + "-state") / "zettelkram"; }

    // Counts the folder's direct entries, hidden ones included, so 1 means that the grammar file
    // is alone.
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
    fs::path m_path;
    std::string m_oldBytes;
};

// Each row prepares the folder in the test process, then runs a save in a child that must not
// succeed. Whatever the reason, the file must keep its old bytes and be the only entry in its
// folder.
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
        {"short write on a size limit", [](const fs::path&, const fs::path&) {}, false,
         [&](const fs::path& file) {
             // With the signal ignored, a write past the limit fails with an error and the process
             // lives on. This row thus tests how the save handles a failed write, the next one how
             // it handles the signal.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return plainSave(file);
         },
         kRefused},
        {"size limit with SIGXFSZ at its default and another thread running",
         [](const fs::path&, const fs::path&) {}, false,
         [&](const fs::path& file) {
             // Keeps a second thread alive throughout the save, because a signal's disposition
             // belongs to the whole process and not to the saving thread alone.
             std::atomic<bool> bDone = false;
             std::thread other([&] {
                 while (!bDone)
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
             });
             LimitFileSize();
             const int result = plainSave(file);
             // Only asks for the current action, after the save and in the same process. A changed
             // one gives 13, a code no row expects.
             struct sigaction action;
             ::sigaction(SIGXFSZ, nullptr, &action);
             // Must come before the join, which would otherwise wait for ever.
             bDone = true;
             other.join();
             // The program's own disposition is left as it was.
             return action.sa_handler == SIG_DFL ? result : 13;
         },
         kRefused},
        {"read-only target",
         [](const fs::path&, const fs::path& file) {
             // The folder stays writable, so a rename could still replace the file. The save is
             // expected to refuse because of the file's own mode.
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         false, plainSave, kRefused},
        // A writable file there is rewritten in place; a write that cannot
        // finish must leave it as it was.
        {"folder not writable, in-place write stopped by a size limit",
         [](const fs::path& dir, const fs::path& file) {
             // The modes are 0666 for the file and 0555 for the folder: the child's user may write
             // to the file, but may not create, rename or remove a name beside it.
             fs::permissions(file,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                 | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             fs::permissions(dir,
                             fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                 | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         true,
         [&](const fs::path& file) {
             LimitFileSize();
             return plainSave(file);
         },
         kRefused},
        {"crash before the replace", [](const fs::path&, const fs::path&) {}, false,
         [&](const fs::path& file) {
             SaveHooks hooks;
             // Ending the process inside the hook acts as the crash: no destructor or clean-up of
             // the save runs, and still the folder must hold the old file alone.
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
    // Mode 0640 differs from the usual modes of a new file, 0600 and 0644, so the check shows that
    // the old file's mode was carried over.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const GrammarStore store = BigStore();
    ASSERT_TRUE(SaveGrammarFile(m_path, store));
    EXPECT_EQ(fs::status(m_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadAll(m_path), SerializeGrammar(store));
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Each row lays out links and permissions, saves through the returned path in a child, and then
// checks the file named by `real`: its contents, its inode, its other name and its backup. The
// links themselves must survive, so that the new contents arrive where they lead.
TEST_F(SafeSave, TheRealFileGetsTheNewContentsWhereItIs)
{
    struct Row
    {
        const char* what;
        // Lays the files out and returns the path the program saves to.
        std::function<fs::path(const fs::path& dir, const fs::path& file)> prepare;
        bool bDropPrivileges;
        // Runs in the child after the privileges are dropped and before the save; empty when the
        // row needs nothing there.
        std::function<void()> inChild;
        const char* real; // the file that gets the contents, under the folder
        const char* alias; // another name that must read as `real` does, or ""
        bool bSaved;
        // Checked only when true: false does not claim that the inode changed.
        bool bInPlace; // `real` keeps its inode
        // False demands that no such file exists beside `real`, also where the copy of the old
        // contents went to the state folder.
        bool bBackup; // "<real>.bak" holds the old contents
        bool bStateFolder = true; // the save is given a state folder
    };
    // Leaves the name at `file` free, so that a row can put a link there.
    const auto moveToSub = [](const fs::path& dir, const fs::path& file) {
        fs::create_directory(dir / "sync");
        fs::rename(file, dir / "sync" / "JLPTGrammar.dat");
    };
    // Both names share one inode. Renaming a new file over one of them would leave the old
    // contents under the other, so these rows expect a rewrite in place with a backup beside it.
    const auto hardLink = [](const fs::path& dir, const fs::path& file) {
        fs::create_hard_link(file, dir / "shared.dat");
        return file;
    };
    const Row rows[] = {
        {"symbolic link",
         [&](const fs::path& dir, const fs::path& file) {
             moveToSub(dir, file);
             // A relative link is resolved from the folder that holds the link, not from the
             // working directory.
             fs::create_symlink("sync/JLPTGrammar.dat", file);
             return file;
         },
         false,
         {},
         "sync/JLPTGrammar.dat",
         "",
         true,
         false,
         false},
        {"chain of links",
         [&](const fs::path& dir, const fs::path& file) {
             moveToSub(dir, file);
             // The save path leads to middle.lnk by a relative link, and from there to the file in
             // sync by an absolute one.
             fs::create_symlink(dir / "sync" / "JLPTGrammar.dat", dir / "middle.lnk");
             fs::create_symlink("middle.lnk", file);
             return file;
         },
         false,
         {},
         "sync/JLPTGrammar.dat",
         "middle.lnk",
         true,
         false,
         false},
        {"dangling link into an existing folder",
         [&](const fs::path& dir, const fs::path& file) {
             moveToSub(dir, file);
             // Only the file goes; its folder stays, so the save can create the file where the
             // link points.
             fs::remove(dir / "sync" / "JLPTGrammar.dat");
             fs::create_symlink("sync/JLPTGrammar.dat", file);
             return file;
         },
         false,
         {},
         "sync/JLPTGrammar.dat",
         "",
         true,
         false,
         false},
        {"dangling link into a missing folder",
         [](const fs::path&, const fs::path& file) {
             // Here the folder itself is missing. The save must refuse, and the file must not come
             // into being.
             fs::remove(file);
             fs::create_symlink("gone/JLPTGrammar.dat", file);
             return file;
         },
         false,
         {},
         "gone/JLPTGrammar.dat",
         "",
         false,
         false,
         false},
        {"link loop",
         [](const fs::path& dir, const fs::path& file) {
             fs::remove(file);
             // The two links name each other, so following them reaches no file.
             fs::create_symlink("JLPTGrammar.dat", dir / "loop.lnk");
             fs::create_symlink("loop.lnk", file);
             return file;
         },
         false,
         {},
         "JLPTGrammar.dat",
         "",
         false,
         false,
         false},
        {"hard link kept shared", hardLink, false, {}, "JLPTGrammar.dat", "shared.dat", true, true, true},
        {"hard link under a size limit", hardLink, false, LimitFileSize, "JLPTGrammar.dat", "shared.dat",
         false, true, true},
        {"writable file in a read-only folder",
         [](const fs::path& dir, const fs::path& file) {
             // Modes 0666 and 0555 again. No temporary file or .bak can be made here, so the file
             // is rewritten in place and the copy of the old contents goes to the state folder.
             fs::permissions(file,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                 | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             fs::permissions(dir,
                             fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                 | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return file;
         },
         true,
         {},
         "JLPTGrammar.dat",
         "",
         true,
         true,
         false},
        // Nowhere to put a copy of the old contents: the file is not touched.
        {"writable file in a read-only folder, no state folder",
         [](const fs::path& dir, const fs::path& file) {
             fs::permissions(file,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                 | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
             fs::permissions(dir,
                             fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                 | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return file;
         },
         true,
         {},
         "JLPTGrammar.dat",
         "",
         false,
         true,
         false,
         false},
        {"link to a hard-linked file in a read-only folder",
         [&](const fs::path& dir, const fs::path& file) {
             // The folder holding the link stays writable while the one holding the real file does
             // not. A save that looked only at the link's folder would decide wrongly; the file
             // must be rewritten in place, which also keeps shared.dat in step.
             moveToSub(dir, file);
             fs::create_hard_link(dir / "sync" / "JLPTGrammar.dat", dir / "shared.dat");
             fs::create_symlink("sync/JLPTGrammar.dat", file);
             fs::permissions(dir / "sync" / "JLPTGrammar.dat",
                             fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec
                                 & ~fs::perms::others_exec);
             fs::permissions(dir / "sync",
                             fs::perms::all & ~fs::perms::owner_write & ~fs::perms::group_write
                                 & ~fs::perms::others_write);
             return file;
         },
         true,
         {},
         "sync/JLPTGrammar.dat",
         "shared.dat",
         true,
         true,
         false},
    };
    const GrammarStore store = BigStore();
    const std::string newBytes = SerializeGrammar(store);
    for (const Row& row : rows) {
        SetUp();
        // Only the parent is created and opened to everyone. The state folder itself is left for
        // the save to make, under the user the child runs as.
        fs::create_directories(StateFolder().parent_path());
        fs::permissions(StateFolder().parent_path(), fs::perms::all);
        const fs::path savePath = row.prepare(m_dir, m_path);
        const fs::path real = m_dir / row.real;
        // Asks about the path itself without following it. The link's text is kept, to show
        // afterwards that the save wrote through the link and did not replace it.
        const bool bLink = fs::is_symlink(fs::symlink_status(savePath));
        const fs::path linkText = bLink ? fs::read_symlink(savePath) : fs::path();
        std::error_code error;
        // The form with an error code is needed for the link loop, where the other would throw. It
        // then returns false, and the row is treated as having had no file.
        const bool bExisted = fs::exists(real, error);
        const ino_t inode = Inode(real);
        const int result = InChild(row.bDropPrivileges, [&] {
            if (row.inChild)
                row.inChild();
            // An empty path tells the save that there is no state folder.
            return SaveGrammarFile(savePath, store, row.bStateFolder ? StateFolder() : fs::path()) ? kSaved
                                                                                                   : kRefused;
        });
        EXPECT_EQ(result, row.bSaved ? kSaved : kRefused) << row.what;
        // Compared as booleans: a failure would print the whole file.
        if (row.bSaved) {
            EXPECT_TRUE(ReadAll(real) == newBytes) << row.what;
        } else if (bExisted) {
            // Refused with a file there: the old bytes must stand, even when a rewrite in place
            // had been begun.
            EXPECT_TRUE(ReadAll(real) == m_oldBytes) << row.what;
        } else {
            EXPECT_FALSE(fs::exists(real, error)) << row.what;
        }
        if (*row.alias) {
            EXPECT_TRUE(ReadAll(m_dir / row.alias) == ReadAll(real)) << row.what;
        }
        if (bLink) {
            EXPECT_EQ(fs::read_symlink(savePath, error), linkText) << row.what;
        }
        if (row.bInPlace) {
            EXPECT_EQ(Inode(real), inode) << row.what;
        }
        // Appends to the file name; the operator /= would add a path component.
        fs::path backup = real;
        backup += ".bak";
        if (row.bBackup) {
            EXPECT_TRUE(ReadAll(backup) == m_oldBytes) << row.what;
        } else {
            EXPECT_FALSE(fs::exists(backup)) << row.what;
        }
        EXPECT_EQ(SavingFiles(m_dir), 0u) << row.what;
        // A copy made there goes with its journal once the file is written.
        std::error_code ignored;
        // Asking whether a missing folder is empty gives false, hence the second test.
        EXPECT_TRUE(fs::is_empty(StateFolder(), ignored) || !fs::exists(StateFolder())) << row.what;
        TearDown();
    }
}

// Each row ends the save at one named step. Plain rows go by way of replacing the file,
// hard-linked ones by a backup and a rewrite in place, and those without /proc by a temporary file
// that has a name from the start. After the crash come a load and a full save, each with its own
// check of what remains in the folder.
TEST_F(SafeSave, ACrashLeavesAtMostOneStrayFileAndTheNextSaveClearsIt)
{
    struct Row
    {
        const char* step;
        bool bHardLink;
        bool bNoProc;
    };
    // The names must be those the save passes to its hook: with a name that does not occur, the
    // save would run to its end and the row would fail for want of kCrashed.
    const Row rows[] = {
        {"temp written", false, false},      {"temp named", false, false},
        {"replaced", false, false},          {"temp written", false, true},
        {"temp named", false, true},         {"backup: temp written", true, false},
        {"backup: temp named", true, false}, {"backup: replaced", true, false},
        {"tail written", true, false},       {"rewritten", true, false},
    };
    const GrammarStore store = BigStore();
    const std::string newBytes = SerializeGrammar(store);
    // What an earlier version left after a crash, and names that only look alike.
    const std::string earlierStray = ".JLPTGrammar.dat.4242.0.saving";
    // Each name misses the pattern of a temporary file in one way: a process number with a letter,
    // another file's name, no leading dot, or something after the ending. Clearing up must leave
    // all of them alone.
    const std::set<std::string> keep = {".JLPTGrammar.dat.42x.0.saving", ".other.dat.4242.0.saving",
                                        "JLPTGrammar.dat.4242.0.saving",
                                        ".JLPTGrammar.dat.4242.0.saving.txt"};
    for (const Row& row : rows) {
        const std::string what = std::string(row.step) + (row.bNoProc ? " without /proc" : "");
        SetUp();
        for (const std::string& name : keep)
            std::ofstream(m_dir / name) << "keep";
        std::ofstream(m_dir / earlierStray) << "stray";
        std::set<std::string> expected = keep;
        expected.insert("JLPTGrammar.dat");
        if (row.bHardLink) {
            fs::create_hard_link(m_path, m_dir / "shared.dat");
            expected.insert({"shared.dat", "JLPTGrammar.dat.bak"});
        }
        const int result = InChild(false, [&] {
            SaveHooks hooks;
            hooks.atStep = [&](std::string_view step) {
                if (step == row.step)
                    ::_exit(kCrashed);
            };
            if (row.bNoProc)
                hooks.openFilesFolder = "/nonexistent/";
            return SaveGrammarFile(m_path, store, hooks) ? kSaved : kRefused;
        });
        EXPECT_EQ(result, kCrashed) << what;
        std::set<std::string> names = Names(m_dir);
        // Takes away the names that belong there and the planted stray, so that what is left comes
        // from the crashed save.
        std::erase_if(
            names, [&](const std::string& name) { return expected.contains(name) || name == earlierStray; });
        EXPECT_LE(names.size(), 1u) << what;
        // A file rewritten in place may be torn by a crash; the next load puts
        // it back from its .bak.
        GrammarStore loaded;
        // Runs before any further save, since it is the load that must repair a torn file and
        // clear the strays.
        const GrammarLoadResult load = LoadGrammarFileRecovering(m_path, {}, loaded);
        EXPECT_EQ(load.error, FileError::None) << what;
        const std::string bytes = ReadAll(m_path);
        EXPECT_TRUE(bytes == m_oldBytes || bytes == newBytes) << what;
        // The load removed the stray file, and the earlier version's too.
        std::set<std::string> loadedNames = Names(m_dir);
        // Whether the .bak exists by now depends on the step of the crash, so it is added to both
        // sides and drops out of the comparison.
        loadedNames.insert("JLPTGrammar.dat.bak");
        std::set<std::string> expectedNames = expected;
        expectedNames.insert("JLPTGrammar.dat.bak");
        EXPECT_EQ(loadedNames, expectedNames) << what;

        ASSERT_TRUE(SaveGrammarFile(m_path, store)) << what;
        EXPECT_TRUE(ReadAll(m_path) == newBytes) << what;
        // Now the .bak counts again: expected for the hard-linked rows, forbidden for the others.
        EXPECT_EQ(Names(m_dir), expected) << what;
        TearDown();
    }
}

TEST_F(SafeSave, TwoSavesAtOnceTakeTurns)
{
    const GrammarStore first = BigStore();
    GrammarStore second = BigStore();
    // Makes the two stores differ, so that the final contents tell which save wrote last.
    second.front().nIncorrect = 99;
    // Two pipes put the processes in order: through `paused` the first save reports that it has
    // stopped, through `resume` the test lets it go on.
    int paused[2];
    int resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    char c = 0;
    const pid_t a = ::fork();
    if (a == 0) {
        SaveHooks hooks;
        // Writes one byte and then blocks in the read, with the named temporary file in place,
        // until the test answers.
        hooks.atStep = [&](std::string_view step) {
            if (step == "temp named" && (::write(paused[1], &c, 1) != 1 || ::read(resume[0], &c, 1) != 1))
                ::_exit(kCrashed);
        };
        ::_exit(SaveGrammarFile(m_path, first, hooks) ? kSaved : kRefused);
    }
    ASSERT_EQ(::read(paused[0], &c, 1), 1);
    // The second save starts while the first holds its named temporary file.
    const pid_t b = ::fork();
    if (b == 0)
        ::_exit(SaveGrammarFile(m_path, second) ? kSaved : kRefused);
    // Gives the second save time to run into the first one. The result does not hang on this
    // pause: a second save that starts later still writes last.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::write(resume[1], &c, 1), 1);
    EXPECT_EQ(ExitCode(a), kSaved);
    EXPECT_EQ(ExitCode(b), kSaved);
    // The second save had to wait for its turn, so its contents are the ones that remain.
    EXPECT_TRUE(ReadAll(m_path) == SerializeGrammar(second));
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"JLPTGrammar.dat"});
    for (int fd : {paused[0], paused[1], resume[0], resume[1]})
        ::close(fd);
}

TEST_F(SafeSave, WithoutProcTheSaveFallsBackToANamedTemporaryFile)
{
    SaveHooks hooks;
    // A folder that does not exist acts as a system without /proc, where an unnamed file cannot be
    // given its name through that folder.
    hooks.openFilesFolder = "/nonexistent/";
    const GrammarStore store = BigStore();
    ASSERT_TRUE(SaveGrammarFile(m_path, store, hooks));
    EXPECT_TRUE(ReadAll(m_path) == SerializeGrammar(store));
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"JLPTGrammar.dat"});
}

TEST_F(SafeSave, ANewFileGetsTheDefaultModeWhileTheUmaskStaysAsItIs)
{
    const fs::path fresh = m_dir / "fresh.dat";
    const GrammarStore store = BigStore();
    // Reported when the filter cannot be installed, so that the test is skipped and not failed.
    constexpr int kNoFilter = 14;
    const int result = InChild(false, [&] {
        ::umask(027);
#ifdef __linux__
        // The umask belongs to the whole process, other threads included: from
        // here on a umask call ends the process.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_umask, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        // The filter loads the system call's number and compares it with that of umask. A match
        // goes on to the kill, anything else jumps over it to the allow. The child's own umask
        // call therefore has to come before this point.
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // Without privileges, a process may install a filter only after giving up the gain of new
        // ones.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return kNoFilter;
#endif
        if (!SaveGrammarFile(fresh, store))
            return kRefused;
        // A new file's usual 0666 less the umask 027 gives 0640. A wrong mode returns 1, which
        // tells it from a refused save.
        return (fs::status(fresh).permissions() & fs::perms::all)
                == (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            ? kSaved
            : 1;
    });
    if (result == kNoFilter)
        GTEST_SKIP() << "system call filters are not available";
    EXPECT_EQ(result, kSaved);
}

// The first start's copy of the shipped file: a new file under its name, or
// none, never a part of one and never over a file there; what a start cut
// short leaves under the fixed temporary name goes at the next start.
TEST_F(SafeSave, ANewFileIsMadeWholeOrNotAtAllAndNeverReplacesOne)
{
    const std::string bytes = SerializeGrammar(BigStore());
    const fs::path target = m_dir / "Copy.dat";
    EXPECT_EQ(CreateFileOnce(target, bytes), CreateFileResult::Created);
    EXPECT_TRUE(ReadAll(target) == bytes);
    EXPECT_EQ(CreateFileOnce(target, "other"), CreateFileResult::Exists);
    EXPECT_TRUE(ReadAll(target) == bytes);
    // Leaves the name free, so that each row below starts without a copy.
    fs::remove(target);

    // With /proc the unnamed file takes the name at once.
    const std::pair<const char*, bool> rows[] = {{"temp written", false},
                                                 {"replaced", false},
                                                 {"temp written", true},
                                                 {"temp named", true},
                                                 {"replaced", true}};
    for (const auto& row : rows) {
        // Named copies: the lambdas below capture them.
        const char* const step = row.first;
        const bool bNoProc = row.second;
        const std::string what = std::string(step) + (bNoProc ? " without /proc" : "");
        const int result = InChild(false, [&] {
            SaveHooks hooks;
            hooks.atStep = [&](std::string_view at) {
                if (at == step)
                    ::_exit(kCrashed);
            };
            if (bNoProc)
                hooks.openFilesFolder = "/nonexistent/";
            return CreateFileOnce(target, bytes, hooks) == CreateFileResult::Created ? kSaved : kRefused;
        });
        EXPECT_EQ(result, kCrashed) << what;
        // Ended before the name is taken, the call leaves no file; ended at "replaced", it leaves
        // the whole one. The next call accordingly returns Created or Exists.
        EXPECT_TRUE(!fs::exists(target) || ReadAll(target) == bytes) << what;
        const CreateFileResult next = CreateFileOnce(target, bytes);
        EXPECT_TRUE(next == CreateFileResult::Created || next == CreateFileResult::Exists) << what;
        EXPECT_TRUE(ReadAll(target) == bytes) << what;
        EXPECT_EQ(Names(m_dir), (std::set<std::string>{"Copy.dat", "JLPTGrammar.dat"})) << what;
        fs::remove(target);
    }
}

// First starts killed at random moments where the system has no unnamed
// files: the next start finds no copy or a whole one, and nothing else.
TEST_F(SafeSave, FirstStartsKilledAtRandomLeaveNothingBehind)
{
    // Many entries make the write long enough for a random kill to fall into the middle of it.
    GrammarStore big;
    for (int i = 1; i <= 30000; ++i)
        big.push_back(GrammarRecord{i, u"につけ", u"雨につけ風につけ、故郷を思い出す。", 1, 0});
    const std::string bytes = SerializeGrammar(big);
    const fs::path target = m_dir / "Copy.dat";
    // The same seed gives the same delays, though not the same place in the child's work.
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    int nLeft = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            SaveHooks hooks;
            hooks.openFilesFolder = "/nonexistent/";
            ::_exit(CreateFileOnce(target, bytes, hooks) == CreateFileResult::Created ? kSaved : kRefused);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        ::kill(pid, SIGKILL);
        // Waits until the child is really gone before the folder is examined. The code is ignored,
        // as the child may have finished before the kill.
        ExitCode(pid);
        // The grammar file and, if it was made, the copy account for one or two names; one more is
        // a temporary file and adds 1.
        nLeft += Names(m_dir).size() > (fs::exists(target) ? 2u : 1u);
        EXPECT_TRUE(!fs::exists(target) || ReadAll(target) == bytes) << "trial " << trial;
        const CreateFileResult next = CreateFileOnce(target, bytes);
        EXPECT_TRUE(next == CreateFileResult::Created || next == CreateFileResult::Exists)
            << "trial " << trial;
        EXPECT_TRUE(ReadAll(target) == bytes) << "trial " << trial;
        EXPECT_EQ(Names(m_dir), (std::set<std::string>{"Copy.dat", "JLPTGrammar.dat"})) << "trial " << trial;
        fs::remove(target);
    }
    // The number is only printed, since it depends on timing; the checks above hold whether or not
    // a file was left.
    std::printf("20 first starts killed: %d left a temporary file, which the next start removed\n", nLeft);
}

} // namespace

#endif
