/*
 * Writes one new file on Windows: the bytes go to a temporary file, and a move then gives it the
 * final name.
 */
#include "Backups.h"
#include "FolderWin32.h"

#include <windows.h>

using namespace storage_win32;

GrammarSaveResult WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string_view,
                               const SaveHooks& hooks)
{
    if (path.empty())
        return {SaveFailure::BadPath, 0};
    if (Exists(path))
        return {SaveFailure::Busy, ERROR_FILE_EXISTS};
    std::filesystem::path temp;
    if (const GrammarSaveResult written = WriteTempFile(path, false, bytes, hooks, temp); !written)
        return written;
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    // The error is fetched before DeleteFileW, which can overwrite it, and the temporary file goes
    // whatever the reason.
    const GrammarSaveResult failure = FailedWithLastError();
    DeleteFileW(temp.c_str());
    return failure;
}
