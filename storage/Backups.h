#pragma once

#include "GrammarSave.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Daily backups of a grammar file and its review log. Each grammar file has
// a backups folder of its own; a backup there is a pair of files named after
// the UTC time it was made, "20270103T091500Z.dat" (the grammar file) and
// "20270103T091500Z.reviews.tsv" (its log, named as a log is named after its
// grammar file), "-2", "-3" added to a time already taken. Nothing else in
// the folder is read or removed.

// The backups folder's name for the grammar file whose canonical path is
// `canonicalPath` (UTF-8): its file name, a dash and sixteen hexadecimal
// digits of a hash of the whole path, so that two grammar files of one name
// in different folders never share a folder.
std::string BackupFolderName(std::string_view canonicalPath);

// One backup found in a backups folder.
struct BackupFile
{
    std::filesystem::path grammarFile;
    std::filesystem::path reviewLog; // may be missing: the grammar file had none
    std::int64_t nTime = 0; // when it was made, seconds since 1970 (UTC)
};

// The backups in `folder`, oldest first; none when the folder is missing.
std::vector<BackupFile> ListBackups(const std::filesystem::path& folder);

enum class BackupOutcome
{
    Made,
    NothingToCopy, // the grammar file does not exist (yet)
    Failed,
};

struct BackupResult
{
    BackupOutcome outcome = BackupOutcome::Failed;
    SaveFailure failure = SaveFailure::None; // why it failed
    int nSystemError = 0;
    std::filesystem::path failedFile; // the file that could not be read or written
    BackupFile made; // the backup made
};

// Copies the grammar file and, when there is one, its review log into
// `folder` (made when missing, for the learner alone) as the backup of
// `nTime`. Each copy is written as the save writes a file: synced under a
// name of its own, never replacing a file, never left in part under its
// name, a write past the file-size limit failing with TooLarge. The log is
// written first, so that a backup listed has its log whole. A grammar file
// or a log that cannot be read fails the backup; nothing of a failed backup
// stays. The writes are named "backup copy: write" for `hooks.writeError`.
BackupResult MakeBackup(const std::filesystem::path& grammarFile, const std::filesystem::path& reviewLog,
                        const std::filesystem::path& folder, std::int64_t nTime, const SaveHooks& hooks = {});

// Removes a backup's grammar file and its log; false when either is left.
bool RemoveBackup(const BackupFile& backup);

// One backup as the keep rule sees it: when it was made and the learner's
// day that time falls on (days since 1970-01-01, the local date the day
// starts on).
struct BackupStamp
{
    std::int64_t nTime = 0;
    long long nDay = 0;
};

// Which backups stay: the newest of each of the last 7 learner's days that
// have one, and the newest of each of the 4 calendar weeks (Monday to Sunday)
// before the oldest of those days: the week of the day before it and the
// three weeks before that, whether or not they have a backup. Fewer than 7
// days with a backup keep every day's newest. `true` for each backup kept,
// in the order given.
std::vector<bool> BackupsToKeep(const std::vector<BackupStamp>& vecBackups);

// The calendar week (Monday to Sunday) of day `nDay`, counted from the week
// of 1970-01-01.
long long CalendarWeek(long long nDay);

// Writes the new file `path` with `bytes`, as the backup's copies are
// written: under the folder's lock, to an unnamed or temporary file, synced,
// and then given the name, which it never takes from another file
// (SaveFailure::Busy then). The writes are named `writeName` for
// `hooks.writeError`. Each system's is in a source of its own
// (BackupsPosix.cpp, BackupsWin32.cpp).
GrammarSaveResult WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                               std::string_view writeName, const SaveHooks& hooks = {});
