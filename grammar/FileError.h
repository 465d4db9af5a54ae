#pragma once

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
