/*
 * Writes the bytes to a temporary file, then moves it over the target path, and deletes it if the
 * move fails.
 */
#include "FolderWin32.h"
#include "StateFile.h"

#include <windows.h>

using namespace storage_win32;

GrammarSaveResult WriteStateFile(const std::filesystem::path& path, std::string_view bytes,
                                 const SaveHooks& hooks)
{
    if (path.empty() || !path.has_filename())
        return {SaveFailure::BadPath, 0};
    std::filesystem::path temp;
    const GrammarSaveResult written = WriteTempFile(path, Exists(path), bytes, hooks, temp);
    if (!written)
        return written;
    if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    // Taken before DeleteFileW, which may overwrite the thread's last error.
    const GrammarSaveResult failed = FailedWithLastError();
    DeleteFileW(temp.c_str());
    return failed;
}
