#include "FolderWin32.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace storage_win32 {

namespace {

// Marks the open file for deletion when its last handle closes, or takes the
// mark back. The mark also holds when the program dies, as the system closes
// its handles then.
bool SetDeletePending(HANDLE file, bool bDelete)
{
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = bDelete ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), ask, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

HANDLE CreateNew(const std::filesystem::path& name)
{
    return CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Creates the temporary file beside the target, "<target>.saving" or, when
// that name is taken, "<target>.N.saving". A file left by a save that died
// before its replace is removed, read-only or not, while the target is whole;
// without the target it may hold the only copy of the data, so it stays.
HANDLE CreateTemp(const std::filesystem::path& target, bool bTargetExists, std::filesystem::path& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target;
        name += attempt == 0 ? std::wstring(L".saving") : L"." + std::to_wstring(attempt) + L".saving";
        HANDLE file = CreateNew(name);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
            break;
        if (bTargetExists && SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL)
            && DeleteFileW(name.c_str())) {
            file = CreateNew(name);
            if (file != INVALID_HANDLE_VALUE)
                return file;
        }
    }
    name.clear();
    return INVALID_HANDLE_VALUE;
}

SaveFailure FailureFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SaveFailure::DiskFull;
    case ERROR_FILE_TOO_LARGE:
        return SaveFailure::TooLarge;
    case ERROR_WRITE_PROTECT:
        return SaveFailure::ReadOnly;
    case ERROR_ACCESS_DENIED:
        return SaveFailure::AccessDenied;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return SaveFailure::FolderMissing;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return SaveFailure::BadPath;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return SaveFailure::Busy;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return SaveFailure::HardIO;
    default:
        return SaveFailure::Generic;
    }
}

} // namespace

bool Exists(const std::filesystem::path& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

GrammarSaveResult FailedWithLastError()
{
    const DWORD error = GetLastError();
    return {FailureFromWin32(error), static_cast<int>(error)};
}

// Writes `bytes` to a new temporary file beside `path`, synced and closed,
// and names it in `temp`; on failure no temporary file stays. Until it is
// whole the file goes with its handle, so that nothing is left behind
// however the program ends. The mark is taken back just before the handle
// closes: ReplaceFileW and MoveFileExW open the file by name, which a file
// marked for deletion refuses. FILE_FLAG_DELETE_ON_CLOSE could not be taken
// back and would delete the file at its new name.
GrammarSaveResult WriteTempFile(const std::filesystem::path& path, bool bExists, std::string_view bytes,
                                const SaveHooks& hooks, std::filesystem::path& temp)
{
    HANDLE file = CreateTemp(path, bExists, temp);
    if (file == INVALID_HANDLE_VALUE)
        return FailedWithLastError();
    const bool bMarked = SetDeletePending(file, true);
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file) != 0;
    GrammarSaveResult failure = ok ? GrammarSaveResult{} : FailedWithLastError();
    if (ok && hooks.beforeReplace)
        hooks.beforeReplace();
    if (ok && bMarked && !SetDeletePending(file, false)) {
        ok = false;
        failure = FailedWithLastError();
    }
    CloseHandle(file); // a file still marked goes now
    if (!ok) {
        if (!bMarked)
            DeleteFileW(temp.c_str());
        return failure;
    }
    return {};
}

} // namespace storage_win32
