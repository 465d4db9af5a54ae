/*
 * Makes a file once on Windows: the bytes are written to a temporary file, which a move then gives
 * the final name.
 */
#include "FirstCopy.h"
#include "FolderWin32.h"

#include <windows.h>

using namespace storage_win32;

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
    // Fetched before DeleteFileW can overwrite it.
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    // A file that appeared between the check above and the move is reported as Exists, just as if
    // the check had found it.
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? CreateFileResult::Exists
                                                                       : CreateFileResult::Failed;
}
