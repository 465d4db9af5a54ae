/*
 * Copies a grammar file and its review log into a folder as pairs of files, lists and removes such
 * pairs, and works out which of them to keep. A backup's time is stored nowhere but in its file
 * name: MakeBackup spells it with Stem and ListBackups reads it back with TimeOfStem, so the two
 * must agree on the format. The grammar file stands for the pair: it is written last, removed
 * first, and is the one ListBackups looks for. BackupsToKeep touches no files and answers by
 * index, in the order of the stamps it got.
 */
#include "Backups.h"

#include "InputFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// ListBackups goes by these endings: changing the first hides the backups already made, changing
// the second parts them from their logs.
constexpr std::string_view kGrammarSuffix = ".dat";
constexpr std::string_view kLogSuffix = ".reviews.tsv";
constexpr int kKeptDays = 7;
constexpr int kKeptWeeks = 4;

// The result is part of a folder's name: another hash would send a grammar file to a new folder,
// away from its earlier backups.
std::uint64_t PathHash(std::string_view text)
{
    // FNV-1a: stable across builds and systems, which std::hash is not.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // The cast gives a UTF-8 byte above 127 the same value whether char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

bool Digits(std::string_view s)
{
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

// "20270103T091500Z" for a UTC time.
std::string Stem(std::int64_t nTime)
{
    using namespace std::chrono;
    const sys_seconds time{seconds(nTime)};
    // floor rounds down for times before 1970 too, so the time left for the clock is never
    // negative.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<seconds> clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// The time a backup's stem names, "20270103T091500Z" with "-N" or not.
std::optional<std::int64_t> TimeOfStem(std::string_view stem)
{
    // What follows the first dash must be digits to the end, so "-" alone and "-2-3" are both
    // refused.
    if (const std::size_t dash = stem.find('-'); dash != std::string_view::npos) {
        if (!Digits(stem.substr(dash + 1)))
            return std::nullopt;
        stem = stem.substr(0, dash);
    }
    // With the length and every digit's place checked here, number() below can read without checks
    // of its own.
    if (stem.size() != 16 || stem[8] != 'T' || stem[15] != 'Z' || !Digits(stem.substr(0, 8))
        || !Digits(stem.substr(9, 6)))
        return std::nullopt;
    const auto number = [stem](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = at; i < at + n; ++i)
            value = value * 10 + (stem[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year(number(0, 4)), month(static_cast<unsigned>(number(4, 2))),
                              day(static_cast<unsigned>(number(6, 2)))};
    const int nHour = number(9, 2);
    const int nMinute = number(11, 2);
    const int nSecond = number(13, 2);
    // Digits alone still allow a 31 February or an hour 25; such a name is no backup's.
    if (!date.ok() || nHour > 23 || nMinute > 59 || nSecond > 59)
        return std::nullopt;
    // For 20270103T091500Z: day 20821 gives 1798934400 s, and 9 h 15 min add 33300, so 1798967700.
    const sys_seconds time = sys_days(date) + hours(nHour) + minutes(nMinute) + seconds(nSecond);
    return time.time_since_epoch().count();
}

// The whole file, or why it could not be read; nullopt bytes and no failure
// for a file that is not there.
struct ReadResult
{
    std::optional<std::string> bytes;
    SaveFailure failure = SaveFailure::None;
};

ReadResult ReadWhole(const fs::path& path)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return {};
    InputFile file;
    switch (file.Open(path)) {
    case FileError::None:
        break;
    case FileError::NotFound:
        return {};
    case FileError::AccessDenied:
        return {std::nullopt, SaveFailure::AccessDenied};
    case FileError::NotAFile:
        return {std::nullopt, SaveFailure::NotAFile};
    case FileError::HardIO:
        return {std::nullopt, SaveFailure::HardIO};
    default:
        return {std::nullopt, SaveFailure::Generic};
    }
    std::string bytes;
    bytes.resize(file.SizeHint());
    std::size_t nHave = 0;
    for (;;) {
        // The size is only a hint, so the buffer grows whenever it is full, and only a read of 0
        // bytes ends the loop. With a hint of 10 and 10 bytes read, it grows to 65546, the next
        // read gets 0, and the resize below cuts it back to 10.
        if (nHave == bytes.size())
            bytes.resize(bytes.size() + 65536);
        std::size_t got = 0;
        if (!file.Read(bytes.data() + nHave, bytes.size() - nHave, got))
            return {std::nullopt, SaveFailure::HardIO};
        nHave += got;
        if (got == 0)
            break;
    }
    bytes.resize(nHave);
    return {std::move(bytes), SaveFailure::None};
}

} // namespace

std::string BackupFolderName(std::string_view canonicalPath)
{
    std::string_view leaf = canonicalPath;
    if (const std::size_t slash = leaf.find_last_of("/\\"); slash != std::string_view::npos)
        leaf.remove_prefix(slash + 1);
    // Sixteen digits, padded with zeros, and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(PathHash(canonicalPath)));
    return std::string(leaf.empty() ? std::string_view("grammar") : leaf) + "-" + hash;
}

std::vector<BackupFile> ListBackups(const fs::path& folder)
{
    std::vector<BackupFile> backups;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.ends_with(kGrammarSuffix) || name.ends_with(kLogSuffix))
            continue;
        const std::string stem = name.substr(0, name.size() - kGrammarSuffix.size());
        std::error_code statError;
        const std::optional<std::int64_t> nTime = TimeOfStem(stem);
        // symlink_status does not follow links, so a link with a fitting name is passed over, as a
        // folder is.
        if (!nTime || !fs::is_regular_file(it->symlink_status(statError)))
            continue;
        backups.push_back({it->path(), folder / (stem + std::string(kLogSuffix)), *nTime});
    }
    std::ranges::sort(backups, [](const BackupFile& a, const BackupFile& b) {
        // Within a second: "-2" after none, "-10" after "-9".
        const std::string nameA = a.grammarFile.filename().string();
        const std::string nameB = b.grammarFile.filename().string();
        if (a.nTime != b.nTime)
            return a.nTime < b.nTime;
        return nameA.size() != nameB.size() ? nameA.size() < nameB.size() : nameA < nameB;
    });
    return backups;
}

BackupResult MakeBackup(const fs::path& grammarFile, const fs::path& reviewLog, const fs::path& folder,
                        std::int64_t nTime, const SaveHooks& hooks)
{
    BackupResult result;
    const auto failed = [&result](const fs::path& file, SaveFailure failure, int nError = 0) {
        result.outcome = BackupOutcome::Failed;
        result.failure = failure;
        result.nSystemError = nError;
        result.failedFile = file;
        return result;
    };

    // Both files are read whole before the folder is touched, so one that cannot be read leaves
    // nothing to undo.
    ReadResult grammar = ReadWhole(grammarFile);
    if (!grammar.bytes) {
        if (grammar.failure == SaveFailure::None) {
            result.outcome = BackupOutcome::NothingToCopy;
            return result;
        }
        return failed(grammarFile, grammar.failure);
    }
    const ReadResult log = ReadWhole(reviewLog);
    if (!log.bytes && log.failure != SaveFailure::None)
        return failed(reviewLog, log.failure);

    std::error_code error;
    // create_directories returns true only when it made a folder, so one that was there keeps its
    // permissions.
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, error);
    else if (error)
        return failed(folder, SaveFailure::FolderMissing, error.value());
    if (!fs::is_directory(folder, error))
        return failed(folder, SaveFailure::NotAFile);

    // A second backup within the same second (the one before a restore) gets
    // a number of its own.
    const std::string stem = Stem(nTime);
    // Either file of a pair takes the name, so a log left alone is not run into: with "Z.dat" and
    // "Z-2.reviews.tsv" there, the new pair gets "-3".
    std::string name = stem;
    for (int n = 2; fs::exists(fs::symlink_status(folder / (name + std::string(kGrammarSuffix)), error))
         || fs::exists(fs::symlink_status(folder / (name + std::string(kLogSuffix)), error));
         ++n)
        name = stem + "-" + std::to_string(n);
    // Set before anything is written, so a failed result can carry these paths too: the outcome
    // has to be read first.
    result.made = {folder / (name + std::string(kGrammarSuffix)), folder / (name + std::string(kLogSuffix)),
                   nTime};

    if (log.bytes) {
        if (const GrammarSaveResult written =
                WriteNewFile(result.made.reviewLog, *log.bytes, "backup copy: ", hooks);
            !written)
            return failed(result.made.reviewLog, written.failure, written.nSystemError);
    }
    if (const GrammarSaveResult written =
            WriteNewFile(result.made.grammarFile, *grammar.bytes, "backup copy: ", hooks);
        !written) {
        // Only a log written just above is removed; without one, there is nothing of this backup
        // to take away.
        if (log.bytes)
            fs::remove(result.made.reviewLog, error);
        return failed(result.made.grammarFile, written.failure, written.nSystemError);
    }
    result.outcome = BackupOutcome::Made;
    return result;
}

bool RemoveBackup(const BackupFile& backup)
{
    // The grammar file goes first: a log left alone is never listed.
    std::error_code error;
    fs::remove(backup.grammarFile, error);
    // Success is judged by the file being gone, not by what remove returns, which is false for a
    // file that was never there: a backup without a log still counts as removed.
    const bool bGrammarGone = !fs::exists(fs::symlink_status(backup.grammarFile, error));
    fs::remove(backup.reviewLog, error);
    return bGrammarGone && !fs::exists(fs::symlink_status(backup.reviewLog, error));
}

long long CalendarWeek(long long nDay)
{
    // 1970-01-01 was a Thursday: day 4 is the first Monday.
    const long long n = nDay + 3;
    // Division rounds toward zero, so negative numbers are rounded down by hand. Day 3 (n = 6) is
    // in week 0 and day 4 in week 1; day -3 (n = 0) is still in week 0, day -4 (n = -1) in week
    // -1.
    return n >= 0 ? n / 7 : -((-n + 6) / 7);
}

std::vector<bool> BackupsToKeep(const std::vector<BackupStamp>& vecBackups)
{
    std::vector<bool> vecKeep(vecBackups.size(), false);
    // The newest backup of each day, the newest day first.
    std::map<long long, std::size_t, std::greater<>> mapNewestOfDay;
    for (std::size_t i = 0; i < vecBackups.size(); ++i) {
        auto [it, bNew] = mapNewestOfDay.try_emplace(vecBackups[i].nDay, i);
        // On equal times the later index wins, which in ListBackups' order is the one with the
        // higher "-N".
        if (!bNew && vecBackups[i].nTime >= vecBackups[it->second].nTime)
            it->second = i;
    }
    int nDays = 0;
    long long nOldestKeptDay = 0;
    std::map<long long, std::size_t> mapNewestOfWeek;
    for (const auto& [nDay, nIndex] : mapNewestOfDay) {
        // The map runs from the newest day down, so days without a backup use up none of the
        // seven, and nOldestKeptDay has its final value before the weeks below need it.
        if (nDays < kKeptDays) {
            vecKeep[nIndex] = true;
            nOldestKeptDay = nDay;
            ++nDays;
            continue;
        }
        // Days come newest first: the first one seen of a week is its newest.
        const long long nWeek = CalendarWeek(nDay);
        // If the oldest kept day is 100, day 99 is in week 14, so weeks 11 to 14 pass. A week that
        // the kept days only partly cover can thus keep one more backup from its earlier days.
        if (nWeek > CalendarWeek(nOldestKeptDay - 1) - kKeptWeeks)
            mapNewestOfWeek.try_emplace(nWeek, nIndex);
    }
    for (const auto& [nWeek, nIndex] : mapNewestOfWeek)
        vecKeep[nIndex] = true;
    return vecKeep;
}
