#pragma once

#include "GrammarStore.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// Where a reader of the file takes its bytes from: fills `data` with up to
// `size` bytes and says in `got` how many, fewer only at the end of the file;
// false on a failure. The storage layer reads files through one of these.
using GrammarByteSource = std::function<bool(char* data, std::size_t size, std::size_t& got)>;

// Builds the store from the `size` bytes `read` gives (the size of the file),
// as ParseGrammarBytes does, read straight into the buffer of units. On a
// failed read `store` is left untouched and false returned. `pKind`, when
// given, receives the kind of the bytes (GrammarFileKindOf).
bool ParseGrammarFrom(std::size_t size, const GrammarByteSource& read, GrammarStore& store,
                      const GrammarLineObserver& observer = {}, GrammarFileKind* pKind = nullptr);

// Reads what `read` gives line by line, as ParseGrammarFrom would, without
// keeping a store: `observer` sees every record read, `pTrailer` receives the
// trailer record a load would append, and `pReport` what else was found.
// Memory stays small whatever the size. False on a failed read.
bool ParseGrammarLinesFrom(const GrammarByteSource& read, const GrammarLineObserver& observer,
                           GrammarRecord* pTrailer = nullptr, GrammarReadReport* pReport = nullptr);
