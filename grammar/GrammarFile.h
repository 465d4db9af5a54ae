#pragma once

#include "FileError.h"
#include "GrammarStore.h"
#include "SaveJournal.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The message for a failed open, with `path` in place of %1, e.g.
// u"JLPTGrammar.dat was not found.".
std::u16string FileErrorText(FileError error, std::u16string_view path);

// What a grammar file holds, as far as the program can read it.
enum class GrammarFileKind
{
    Utf16, // entries in UTF-16, as the program writes them
    Utf8Text, // no entries: text in UTF-8 with lines of four ";" (saved by an editor)
    NoEntries, // no entries otherwise (an empty file, another kind of file)
};

// A file that starts FF FE, or has NUL bytes in most odd places, is read as
// UTF-16 whatever it holds; this only tells a file that gave no entry
// (nEntries, the trailer record not counted) apart: one with no NUL byte that
// is valid UTF-8 and has a line with four ";" is UTF-8 text.
GrammarFileKind GrammarFileKindOf(std::string_view bytes, std::size_t nEntries);

// The message for a file of this kind, with `path` in place of %1:
// u"%1 is UTF-8 text; Zettelkram reads UTF-16 grammar files" or
// u"%1 holds no grammar entries"; empty for Utf16.
std::u16string GrammarFileKindText(GrammarFileKind kind, std::u16string_view path);

// One number field of a line as it stands in the file, for tools that report
// malformed lines.
struct GrammarNumberField
{
    // The field's units up to the next ";" or the line end ("\r" not included).
    std::u16string_view text;
    bool bPresent = false; // the line has this field at all
    bool bNumber = false; // the field is a number, blanks around it aside
};

// What one line of the file held.
struct GrammarLineInfo
{
    std::u16string_view line; // the line's units, its final "\r" included
    int nSemicolons = 0; // ";" in the line, counted up to four
    GrammarNumberField num; // the first field
    GrammarNumberField level; // the fourth
    GrammarNumberField incorrect;
};

// Called for every record read, with its 1-based line number in the file. The
// record and the line's units are valid during the call only.
using GrammarLineObserver =
    std::function<void(std::size_t nLine, const GrammarRecord& record, const GrammarLineInfo& info)>;

// Builds the store from the file's bytes: the first unit is never looked at,
// only lines ending in "\r\n" are read, and a trailer record (a copy of the
// last record read) is appended. An odd last byte is ignored.
GrammarStore ParseGrammarBytes(std::string_view bytes, const GrammarLineObserver& observer = {});

// The file's bytes for a store: the mark, every element with "\r\n" but the
// last, which ends in "\n" alone.
std::string SerializeGrammar(const GrammarStore& store);

// Reads the file at `path` into `store`. On failure `store` is left untouched
// and the cause is returned. Anything but a regular file (a directory, a FIFO,
// a device) is refused as AccessDenied without waiting on it. `pKind`, when
// given, receives the file's kind (GrammarFileKindOf) after a load.
FileError LoadGrammarFile(const std::filesystem::path& path, GrammarStore& store,
                          const GrammarLineObserver& observer = {}, GrammarFileKind* pKind = nullptr);

// What a line-by-line read found besides the records, for tools.
struct GrammarReadReport
{
    GrammarFileKind kind = GrammarFileKind::Utf16;
    // What follows the last line read is more than the one line a save puts
    // there (the trailer record's, ending in "\n" alone): units that no CR LF
    // ends, such as text added in UTF-8.
    bool bUnreadText = false;
    bool bOddByte = false; // the size is odd: the last byte is not read
};

// Reads the file at `path` line by line as LoadGrammarFile does, without
// keeping a store: `observer` sees every record read, `pTrailer` receives
// the trailer record a load would append, and `pReport` what else was found.
// Memory stays small whatever the file's size. Fails only as LoadGrammarFile
// does.
FileError ReadGrammarFileLines(const std::filesystem::path& path, const GrammarLineObserver& observer,
                               GrammarRecord* pTrailer = nullptr, GrammarReadReport* pReport = nullptr);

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

// Test seams for the save; the program passes none.
struct SaveHooks
{
    // Runs after the new contents are written and synced, before they replace
    // the target (for a file rewritten in place: before it is overwritten).
    std::function<void()> beforeReplace;
    // Runs at each named step of the save, so that a test can end the process
    // there and look at what a crash leaves behind.
    std::function<void(std::string_view step)> atStep;
    // Called before each write of the save with its name ("write",
    // "backup: write", "journal: write", "tail write", "overwrite", "undo",
    // "restore"); an error number returned (ENOSPC, EFBIG) stops that write
    // halfway with that error, as a full disk or a size limit would.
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
// read-only, not a regular file, or has a journal left behind stays as it
// was. Returns why the file does not hold the store, if it does not.
GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const std::filesystem::path& stateFolder, const SaveHooks& hooks = {});

// The same without a state folder: a file whose folder takes no copy is not
// rewritten in place.
GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const SaveHooks& hooks = {});

// What a load found of a rewrite in place that was cut short.
struct SaveRecovery
{
    enum class Outcome
    {
        None, // no journal, or one whose rewrite had ended or not begun
        Restored, // the file held neither contents and was put back from the copy
        CopyMismatch, // the copy (or the journal) is not what the journal says: nothing was written
        RestoreFailed, // the copy is whole but could not be written back; it was loaded instead
    };
    Outcome outcome = Outcome::None;
    SaveJournalPlace place; // the copy and the journal
    std::int64_t nStarted = 0; // when the cut-short save made the copy (seconds since 1970, UTC)
    SaveFailure cause = SaveFailure::None; // why the copy could not be written back
};

struct GrammarLoadResult
{
    FileError error = FileError::None;
    GrammarFileKind kind = GrammarFileKind::Utf16;
    SaveRecovery recovery;
};

// LoadGrammarFile for the program: under the save's folder lock, a journal
// left behind for the file (beside it or in `stateFolder`) is dealt with
// first. A file that holds neither the old nor the new contents is put back
// from the copy in place, keeping its links, and then read; a file that holds
// either is read as it is and the journal goes. When the copy does not match
// the journal, nothing is written. The kind of the file read is returned with
// the rest; `store` is left untouched on failure.
GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path,
                                            const std::filesystem::path& stateFolder, GrammarStore& store,
                                            const SaveHooks& hooks = {});

enum class CreateFileResult
{
    Created,
    Exists, // a file of that name is there (made meanwhile, perhaps): it stays
    Failed,
};

// Makes the new file `path` with `bytes`, never replacing a file of that
// name and never leaving part of it under that name: under the save's folder
// lock, the bytes go to an unnamed file, or to the save's temporary name where
// the system has no unnamed files, are synced, and then take the name. What a
// cut-short earlier call left under the temporary name is removed first.
CreateFileResult CreateFileOnce(const std::filesystem::path& path, std::string_view bytes,
                                const SaveHooks& hooks = {});
