#pragma once

#include "FileError.h"
#include "GrammarSave.h"
#include "SaveJournal.h"

#include "grammar/GrammarFile.h"

#include <cstdint>
#include <filesystem>

// The program's reads of the grammar file. The file's format is grammar/'s
// (GrammarFile.h); these open the file and hand its bytes to it.

// Reads the file at `path` into `store`. On failure `store` is left untouched
// and the cause is returned. Anything but a regular file (a directory, a FIFO,
// a device) is refused as NotAFile without waiting on it. `pKind`, when
// given, receives the file's kind (GrammarFileKindOf) after a load.
FileError LoadGrammarFile(const std::filesystem::path& path, GrammarStore& store,
                          const GrammarLineObserver& observer = {}, GrammarFileKind* pKind = nullptr);

// Reads the file at `path` line by line as LoadGrammarFile does, without
// keeping a store: `observer` sees every record read, `pTrailer` receives
// the trailer record a load would append, and `pReport` what else was found.
// Memory stays small whatever the file's size. Fails only as LoadGrammarFile
// does.
FileError ReadGrammarFileLines(const std::filesystem::path& path, const GrammarLineObserver& observer,
                               GrammarRecord* pTrailer = nullptr, GrammarReadReport* pReport = nullptr);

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
// the journal, nothing is written. When no journal stays, what saves killed
// earlier left (a copy in the state folder without its journal, temporary
// files) is removed. The kind of the file read is returned with the rest;
// `store` is left untouched on failure. Each system's recovery is
// in a source of its own (RecoveryPosix.cpp, RecoveryWin32.cpp).
GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path,
                                            const std::filesystem::path& stateFolder, GrammarStore& store,
                                            const SaveHooks& hooks = {});
