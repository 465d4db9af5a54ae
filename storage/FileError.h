#pragma once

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
    NotAFile, // a directory, a FIFO, a device: no file to read
};

// The message for a failed open, with `path` in place of %1, e.g.
// u"JLPTGrammar.dat was not found.".
std::u16string FileErrorText(FileError error, std::u16string_view path);
