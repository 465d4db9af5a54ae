#include "InputFile.h"

#include <windows.h>

#include <algorithm>

namespace {

FileError ErrorFromWin32(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return FileError::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return FileError::BadPath;
    case ERROR_ACCESS_DENIED:
        return FileError::AccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileError::TooManyOpenFiles;
    case ERROR_SHARING_VIOLATION:
        return FileError::SharingViolation;
    case ERROR_LOCK_VIOLATION:
        return FileError::LockViolation;
    default:
        return FileError::Generic;
    }
}

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

InputFile::~InputFile()
{
    if (Handle(m_handle) != INVALID_HANDLE_VALUE)
        CloseHandle(Handle(m_handle));
}

FileError InputFile::Open(const std::filesystem::path& path)
{
    // Windows calls an empty name a bad path; it names no file here, as on
    // other systems.
    if (path.empty())
        return FileError::NotFound;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder is refused as access denied; it is no file to read.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES
            && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return FileError::NotAFile;
        return ErrorFromWin32(error);
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    // A pipe or a device opens too, but has no contents to load.
    if (GetFileType(file) != FILE_TYPE_DISK)
        return FileError::NotAFile;
    LARGE_INTEGER size{};
    m_nSize = GetFileSizeEx(file, &size) ? static_cast<std::size_t>(size.QuadPart) : 0;
    return FileError::None;
}

bool InputFile::Read(char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
        if (!ReadFile(Handle(m_handle), data + got, ask, &n, nullptr))
            return false;
        if (n == 0)
            break;
        got += n;
    }
    return true;
}
