#pragma once

// What the Windows save and the first copy share: the temporary file beside
// the target and the failures the system reports. Only storage's Windows
// sources include this.

#ifdef _WIN32

#include "GrammarSave.h"

#include <filesystem>
#include <string_view>

namespace storage_win32 {

bool Exists(const std::filesystem::path& path);

// The failure GetLastError() names.
GrammarSaveResult FailedWithLastError();

// Writes `bytes` to a new temporary file beside `path`, synced and closed,
// and names it in `temp`; on failure no temporary file stays. Until it is
// whole the file goes with its handle, so that nothing is left behind
// however the program ends. The mark is taken back just before the handle
// closes: ReplaceFileW and MoveFileExW open the file by name, which a file
// marked for deletion refuses. FILE_FLAG_DELETE_ON_CLOSE could not be taken
// back and would delete the file at its new name.
GrammarSaveResult WriteTempFile(const std::filesystem::path& path, bool bExists, std::string_view bytes,
                                const SaveHooks& hooks, std::filesystem::path& temp);

} // namespace storage_win32

#endif
