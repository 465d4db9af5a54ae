#include "FolderWin32.h"
#include "GrammarSave.h"
#include "GrammarSaveWin32.h"

#include "grammar/GrammarFile.h"

#include <windows.h>

#include <utility>

using namespace storage_win32;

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

} // namespace

ReplaceFileCall SetReplaceFileCall(ReplaceFileCall call)
{
    return std::exchange(CurrentReplaceCall(), std::move(call));
}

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
