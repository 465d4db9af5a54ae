#pragma once

#include "FileError.h"
#include "GrammarStore.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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
    // the target (for a file rewritten in place: before it is overwritten).
    std::function<void()> beforeReplace;
    // Runs at each named step of the save, so that a test can end the process
    // there and look at what a crash leaves behind.
    std::function<void(std::string_view step)> atStep;
    // Where the system shows the process's open files by number; a folder that
    // does not exist stands for a system without /proc.
    std::string openFilesFolder = "/proc/self/fd/";
};

// Writes the store to the file `path` names, following symbolic links to the
// real file, without ever leaving a half-written file: the new text goes to a
// temporary file in the real file's folder, is synced, and then replaces the
// file in one step, keeping its permissions. A file with several hard links,
// or one in a folder the user cannot write to, is rewritten in place instead,
// after its old contents were copied to "<name>.bak" beside it where the
// folder allows. A target that is read-only or not a regular file stays as it
// was. Returns whether the file now holds the store.
bool SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                     const SaveHooks& hooks = {});
