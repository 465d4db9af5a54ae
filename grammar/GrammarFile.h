#pragma once

#include "GrammarStore.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Why a grammar file could not be opened for reading.
enum class FileError
{
    None,
    Generic,
    NotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    HardIO,
    SharingViolation,
    LockViolation,
};

// The message for a failed open, with `path` in place of %1, e.g.
// u"JLPTGrammar.dat was not found.".
std::u16string FileErrorText(FileError error, std::u16string_view path);

// One number field of a line as it stands in the file, for tools that report
// malformed lines.
struct GrammarNumberField
{
    // The field's units up to the next ";" or the line end ("\r" not included).
    std::u16string_view text;
    bool bPresent = false; // the line has this field at all
    bool bNumber = false;  // the field is a number, blanks around it aside
};

// What one line of the file held.
struct GrammarLineInfo
{
    std::u16string_view line; // the line's units, its final "\r" included
    int nSemicolons = 0;      // ";" in the line, counted up to four
    GrammarNumberField num;   // the first field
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
// a device) is refused as AccessDenied without waiting on it.
FileError LoadGrammarFile(const std::filesystem::path& path, GrammarStore& store,
                          const GrammarLineObserver& observer = {});

// Reads the file at `path` line by line as LoadGrammarFile does, without
// keeping a store: `observer` sees every record read, and `pTrailer` receives
// the trailer record a load would append. Memory stays small whatever the
// file's size. Fails only as LoadGrammarFile does.
FileError ReadGrammarFileLines(const std::filesystem::path& path, const GrammarLineObserver& observer,
                               GrammarRecord* pTrailer = nullptr);

// Test seams for the save; the program passes none.
struct SaveHooks
{
    // Runs after the new contents are written and synced, before they replace
    // the target.
    std::function<void()> beforeReplace;
};

// Writes the store to `path` without ever leaving a half-written file: the new
// text goes to a temporary file in the same folder, is synced, and then
// replaces the target in one step, keeping its permissions. A target that is
// read-only or cannot be replaced stays as it was. Returns whether the file now
// holds the store.
bool SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                     const SaveHooks& hooks = {});
