#include "GrammarFile.h"
#include "GrammarSaveWin32.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

ReplaceFileCall& CurrentReplaceCall()
{
    static ReplaceFileCall call;
    return call;
}

bool ReplaceTarget(const std::filesystem::path& target, const std::filesystem::path& replacement)
{
    if (const ReplaceFileCall& call = CurrentReplaceCall())
        return call(target.c_str(), replacement.c_str());
    return ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr) != 0;
}

bool Exists(const std::filesystem::path& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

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

} // namespace

ReplaceFileCall SetReplaceFileCall(ReplaceFileCall call)
{
    return std::exchange(CurrentReplaceCall(), std::move(call));
}

namespace {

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

} // namespace

// Windows replaces the file in one step whatever links it has, so no save
// here rewrites a file in place and none leaves a journal; the state folder
// is not needed.
GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const std::filesystem::path&, const SaveHooks& hooks)
{
    if (path.empty())
        return {SaveFailure::BadPath, 0};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {SaveFailure::NotAFile, 0};
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return {SaveFailure::ReadOnly, 0};
    std::filesystem::path temp;
    if (const GrammarSaveResult written = WriteTempFile(path, exists, SerializeGrammar(store), hooks, temp);
        !written)
        return written;

    if (!exists) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
            return {};
        const GrammarSaveResult moveFailure = FailedWithLastError();
        DeleteFileW(temp.c_str());
        return moveFailure;
    }
    if (ReplaceTarget(path, temp))
        return {};
    // A replace can fail after it moved the target away
    // (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2): the new file is then the only copy
    // of the data. It goes in place of the target, and stays where it is if
    // even that fails.
    const GrammarSaveResult replaceFailure = FailedWithLastError();
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || !Exists(path)) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        return FailedWithLastError();
    }
    DeleteFileW(temp.c_str());
    return replaceFailure;
}

GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path, const std::filesystem::path&,
                                            GrammarStore& store, const SaveHooks&)
{
    GrammarLoadResult result;
    result.error = LoadGrammarFile(path, store, {}, &result.kind);
    return result;
}

CreateFileResult CreateFileOnce(const std::filesystem::path& path, std::string_view bytes,
                                const SaveHooks& hooks)
{
    if (path.empty())
        return CreateFileResult::Failed;
    if (Exists(path))
        return CreateFileResult::Exists;
    std::filesystem::path temp;
    if (!WriteTempFile(path, false, bytes, hooks, temp))
        return CreateFileResult::Failed;
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return CreateFileResult::Created;
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? CreateFileResult::Exists
                                                                       : CreateFileResult::Failed;
}
