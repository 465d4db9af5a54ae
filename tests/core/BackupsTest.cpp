// The daily backups: which ones the keep rule keeps over a run of days, and
// that a backup is copied whole or not at all, as every file is written.

#include "storage/Backups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A Monday.
const long long kMonday = sys_days(2027y / January / 4).time_since_epoch().count();

// A backup's moment counted from kMonday, so that the tables below can write days as small
// numbers: 0 to 6 are that week, -1 is the Sunday before it.
struct Made
{
    long long nDayFromMonday;
    int nSecondOfDay;
};

std::vector<BackupStamp> Stamps(const std::vector<Made>& vecMade)
{
    std::vector<BackupStamp> stamps;
    for (const Made& made : vecMade) {
        const long long nDay = kMonday + made.nDayFromMonday;
        // Seconds since 1970, then the day's number: {-2, 300} becomes day 20820 and second 20820
        // * 86400 + 300 = 1798848300.
        stamps.push_back({nDay * 86400 + made.nSecondOfDay, nDay});
    }
    return stamps;
}

// One backup a day at 01:00, both ends included: -35 to 4 gives forty.
std::vector<Made> DailyRun(long long nFrom, long long nTo)
{
    std::vector<Made> run;
    for (long long n = nFrom; n <= nTo; ++n)
        run.push_back({n, 3600});
    return run;
}

// BackupsToKeep answers with one flag per stamp in the order given, so index i means the same
// backup in both lists. The set folds two kept backups of one day into one and cannot show which
// of them stayed.
std::set<long long> KeptDays(const std::vector<Made>& vecMade)
{
    const std::vector<bool> keep = BackupsToKeep(Stamps(vecMade));
    std::set<long long> days;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i])
            days.insert(vecMade[i].nDayFromMonday);
    }
    return days;
}

TEST(BackupKeepRule, CalendarWeeksRunFromMondayToSunday)
{
    EXPECT_EQ(CalendarWeek(kMonday), CalendarWeek(kMonday + 6));
    EXPECT_EQ(CalendarWeek(kMonday) - 1, CalendarWeek(kMonday - 1));
    EXPECT_EQ(CalendarWeek(kMonday) + 1, CalendarWeek(kMonday + 7));
    // Before 1970 too: 1969-12-29 was a Monday.
    EXPECT_EQ(CalendarWeek(-3), CalendarWeek(3));
    // Day -4 is a Sunday and ends the week before. A week number found by a division that rounds
    // toward zero could put it in one week with -3.
    EXPECT_EQ(CalendarWeek(-4), CalendarWeek(-3) - 1);
}

TEST(BackupKeepRule, KeepsEachDaysNewestForSevenDaysThenEachWeeksForFourWeeks)
{
    struct Row
    {
        const char* pszWhat;
        std::vector<Made> made;
        std::set<long long> kept; // days, from the Monday
    };
    // In the third row the seven newest days reach back to -31, in the week from -35 to -29. Four
    // calendar weeks counted from that one end at -56, so -45 stays and -57 is a day too old. A
    // week without a backup still uses up its turn.
    const Row rows[] = {
        {"a learner's first days: every day's newest", {{0, 100}, {1, 50}, {1, 900}, {2, 10}}, {0, 1, 2}},
        // The last 7 days end on Saturday of the week before: its Friday
        // stands for that week, then the newest day of each of three more.
        {"a daily run of forty days", DailyRun(-35, 4), {4, 3, 2, 1, 0, -1, -2, -3, -8, -15, -22}},
        {"seven days that have one, spread over a month, then weeks by the calendar",
         {{0, 1}, {-3, 1}, {-10, 1}, {-11, 1}, {-20, 1}, {-30, 1}, {-31, 1}, {-45, 1}, {-57, 1}, {-60, 1}},
         {0, -3, -10, -11, -20, -30, -31, -45}},
        {"a week's older backups go, and so do the older ones of its newest day",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {-2, 100}, {-2, 300}, {-3, 1}},
         {0, 1, 2, 3, 4, 5, 6, -2}},
        {"the week of the oldest kept day stands for the first week",
         {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {0, 1}, {1, 1}, {2, 1}, {-1, 1}},
         {3, 4, 5, 6, 7, 8, 9, 2, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        EXPECT_EQ(KeptDays(row.made), row.kept);
    }

    // The order given does not matter, and of two of one day the later stays.
    const std::vector<bool> keep = BackupsToKeep(Stamps({{-2, 300}, {0, 1}, {-2, 100}}));
    // Checked on the flags themselves, since a set of days would look the same whichever backup of
    // day -2 stayed.
    EXPECT_EQ(keep, (std::vector<bool>{true, true, false}));
}

std::string ReadAll(const fs::path& path)
{
    // Binary, so that zero bytes and line ends come back unchanged. A file that cannot be opened
    // reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are there for the next
    // step. The parent folder must exist; a failed open is not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

class BackupFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("zk-backups-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that was cut short left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        grammar = dir / "JLPTGrammar.dat";
        log = dir / "JLPTGrammar.reviews.tsv";
        // Only named here, not created: MakeBackup has to make the whole chain of folders.
        folder = dir / "state" / "backups" / "JLPTGrammar.dat-0123";
        // The length is given because the text holds zero bytes; without it the string would end
        // after "g".
        WriteAll(grammar, std::string("g\0r\0\r\0\n\0", 8));
        WriteAll(log, "log line\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Lists every entry, temporary files too, where ListBackups shows only backups. A missing
    // folder gives an empty list. Sorted, as the system returns entries in no set order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    fs::path dir, grammar, log, folder;
    // 2027-01-03 09:15:00 UTC.
    const std::int64_t nTime =
        sys_seconds(sys_days(2027y / January / 3) + 9h + 15min).time_since_epoch().count();
};

TEST_F(BackupFiles, CopiesTheGrammarFileAndItsLogUnderTheTimeAndListsThem)
{
    const BackupResult first = MakeBackup(grammar, log, folder, nTime);
    ASSERT_EQ(first.outcome, BackupOutcome::Made);
    WriteAll(grammar, std::string("n\0e\0w\0\r\0\n\0", 10));
    fs::remove(log);
    // A second in the same second gets a number; a grammar file without a
    // log is backed up alone.
    ASSERT_EQ(MakeBackup(grammar, log, folder, nTime).outcome, BackupOutcome::Made);
    // "-" sorts before ".", so the second backup comes first here, while ListBackups below puts
    // the first one made in front.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"20270103T091500Z-2.dat", "20270103T091500Z.dat",
                                        "20270103T091500Z.reviews.tsv"}));
    // Still the old bytes, though the grammar file has changed since: the second backup did not
    // write over the first.
    EXPECT_EQ(ReadAll(first.made.grammarFile), std::string("g\0r\0\r\0\n\0", 8));
    EXPECT_EQ(ReadAll(first.made.reviewLog), "log line\n");
    // Other files in the folder are no backups.
    WriteAll(folder / "notes.dat", "x");
    WriteAll(folder / ".20270103T091500Z.dat.saving", "x");

    const std::vector<BackupFile> backups = ListBackups(folder);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(backups[0].grammarFile, first.made.grammarFile);
    EXPECT_EQ(backups[0].reviewLog, first.made.reviewLog);
    EXPECT_EQ(backups[0].nTime, nTime);
    EXPECT_EQ(backups[1].grammarFile.filename(), "20270103T091500Z-2.dat");
    EXPECT_EQ(backups[1].nTime, nTime);

    // Removing a backup takes its log copy along, and leaves the other backup of the same second.
    EXPECT_TRUE(RemoveBackup(backups[0]));
    EXPECT_EQ(ListBackups(folder).size(), 1u);
    EXPECT_FALSE(fs::exists(first.made.reviewLog));

    fs::remove(grammar);
    EXPECT_EQ(MakeBackup(grammar, log, folder, nTime + 60).outcome, BackupOutcome::NothingToCopy);
    EXPECT_TRUE(ListBackups(dir / "none").empty());
}

TEST_F(BackupFiles, AFailedBackupSaysWhyAndLeavesNothing)
{
    struct Row
    {
        const char* pszWhat;
        std::function<void()> prepare;
        SaveHooks hooks;
        SaveFailure failure;
    };
    SaveHooks fullOnGrammar;
    // Counts only the writes named in the hook, as && stops at other names. The copies of the hook
    // share this counter, so a second row using it would not start from zero.
    int nWrites = 0;
    // The log is written first; the disk is full when the grammar file comes.
    fullOnGrammar.writeError = [&nWrites](std::string_view name) {
        return name == "backup copy: write" && ++nWrites == 2 ? ENOSPC : 0;
    };
    SaveHooks tooLarge;
    tooLarge.writeError = [](std::string_view name) { return name == "backup copy: write" ? EFBIG : 0; };
    const Row rows[] = {
#ifndef _WIN32
        // Windows' writes take no hooks.
        {"disk full halfway through the grammar file", [] {}, fullOnGrammar, SaveFailure::DiskFull},
        {"size limit", [] {}, tooLarge, SaveFailure::TooLarge},
#endif
        {"the backups folder is a file",
         [this] {
             fs::create_directories(folder.parent_path());
             WriteAll(folder, "x");
         },
         {},
         SaveFailure::FolderMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        // Each row starts without a backups folder; prepare runs afterwards because it may put
        // something in its place.
        fs::remove_all(dir / "state");
        row.prepare();
        const BackupResult result = MakeBackup(grammar, log, folder, nTime, row.hooks);
        EXPECT_EQ(result.outcome, BackupOutcome::Failed);
        EXPECT_EQ(result.failure, row.failure);
        EXPECT_FALSE(result.failedFile.empty());
        EXPECT_TRUE(ListBackups(folder).empty());
        // ListBackups would not show a lone log copy or a temporary file, so the folder itself
        // must be empty. In the last row the folder is a plain file and has nothing to list.
        if (fs::is_directory(folder)) {
            EXPECT_EQ(Names(), std::vector<std::string>{});
        }
    }
}

#ifndef _WIN32
// A write past the file-size limit raises SIGXFSZ, which by default ends the
// process: the backup fails and tells so instead.
TEST_F(BackupFiles, ASizeLimitFailsTheBackupAndTheProgramLives)
{
    // Well over the limit of 4096 bytes set below, while the short log fits under it. Written
    // before the fork, as the limit would stop the child from writing it.
    WriteAll(grammar, std::string(64 * 1024, 'x'));
    // The limit is set in a child because a lowered hard limit would stay with the test program
    // for the rest of its run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // An ignored signal is inherited through fork and would hide a missing hold, so the
        // default is put back.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code alone. _exit skips the fixture's TearDown, which
        // would delete the folder the parent still looks at.
        const BackupResult result = MakeBackup(grammar, log, folder, nTime);
        ::_exit(result.outcome == BackupOutcome::Failed && result.failure == SaveFailure::TooLarge ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by the signal has no exit code, so this comes before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ListBackups(folder).empty());
}
#endif

TEST(BackupFolderName, TwoGrammarFilesOfOneNameNeverShareAFolder)
{
    const std::string own = BackupFolderName("/home/a/.local/share/zettelkram/JLPTGrammar.dat");
    const std::string portable = BackupFolderName("/media/stick/Zettelkram/JLPTGrammar.dat");
    EXPECT_TRUE(own.starts_with("JLPTGrammar.dat-"));
    // Sixteen characters follow the name and its dash; they must differ when only the folder
    // differs.
    EXPECT_EQ(own.size(), std::string("JLPTGrammar.dat-").size() + 16);
    EXPECT_NE(own, portable);
    // The same path gives the same name again, or a later run would not find its earlier backups.
    EXPECT_EQ(own, BackupFolderName("/home/a/.local/share/zettelkram/JLPTGrammar.dat"));
    // Holds on every system, so the backslash has to count as a separator even where the system's
    // own paths do not use it.
    EXPECT_TRUE(BackupFolderName("C:\\Users\\a\\JLPTGrammar.dat").starts_with("JLPTGrammar.dat-"));
}

} // namespace
