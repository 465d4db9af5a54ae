#pragma once

#include "grammar/GrammarStore.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Why a save did not write the file.
enum class SaveFailure
{
    None,
    ReadOnly, // the file, or its file system, is read-only
    AccessDenied, // the user may not write it or its folder
    NotAFile, // a folder, a FIFO or a device
    FolderMissing, // its folder, or the folder a link leads to, is gone
    BadPath, // no file named, or links in a loop
    DiskFull, // no space left (or the user's quota is used up)
    TooLarge, // beyond the size limit for files
    Busy, // another save in its folder did not end
    JournalOpen, // an earlier rewrite in place was cut short and not yet put right
    NoPlaceForCopy, // a rewrite in place needs a copy of the old contents, and none could be made
    NotGrammarFile, // a rewrite in place over contents that are no grammar file
    HardIO,
    Generic,
};

// The cause as the learner reads it after "Not saved: ", e.g. u"the disk is
// full"; empty for None.
std::u16string SaveFailureText(SaveFailure failure);

struct GrammarSaveResult
{
    SaveFailure failure = SaveFailure::None;
    int nSystemError = 0; // errno or GetLastError() behind the failure, when there is one

    explicit operator bool() const { return failure == SaveFailure::None; }
};

// Test seams for the save, the load's recovery and the first copy; the
// program passes none.
struct SaveHooks
{
    // Runs after the new contents are written and synced, before they replace
    // the target (for a file rewritten in place: before it is overwritten).
    std::function<void()> beforeReplace;
    // Runs at each named step of the save, so that a test can end the process
    // there and look at what a crash leaves behind.
    std::function<void(std::string_view step)> atStep;
    // Called before each write of the save with its name ("write",
    // "state folder" (made for a copy), "backup: write", "journal: write",
    // "tail write", "overwrite", "undo", "restore", and a daily backup's
    // "backup copy: write"); an error number returned (ENOSPC, EFBIG) stops
    // that write halfway with that error, as a full disk or a size limit
    // would.
    std::function<int(std::string_view write)> writeError;
    // Where the system shows the process's open files by number; a folder that
    // does not exist stands for a system without /proc.
    std::string openFilesFolder = "/proc/self/fd/";
};

// Writes the store to the file `path` names, following symbolic links to the
// real file, without ever leaving a half-written file: the new text goes to a
// temporary file in the real file's folder, is synced, and then replaces the
// file in one step, keeping its permissions. A file with several hard links,
// or one in a folder the user cannot write to, is rewritten in place instead,
// after a whole copy of its old contents and a journal (SaveJournal.h) were
// synced: "<name>.bak" beside it where the folder allows, else in
// `stateFolder`; without either it is not rewritten. A target that is
// read-only or not a regular file stays as it was. A journal left behind (a
// rewrite cut short, or one whose undo failed on a full disk) is dealt with
// first as a load would (see LoadGrammarFileRecovering), and the store is
// saved once the file is whole again; while the copy cannot be written back
// or does not match its journal, the file stays as it is. Returns why the
// file does not hold the store, if it does not. Each
// system's save is in a source of its own (GrammarSavePosix.cpp,
// GrammarSaveWin32.cpp).
GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const std::filesystem::path& stateFolder, const SaveHooks& hooks = {});

// The same without a state folder: a file whose folder takes no copy is not
// rewritten in place.
GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const SaveHooks& hooks = {});
