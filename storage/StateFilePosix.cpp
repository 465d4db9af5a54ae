/*
 * Locks the target's folder, clears strays and replaces the file there, each step handing its
 * failure back to the caller.
 */
#include "FileDescriptor.h"
#include "FolderPosix.h"
#include "StateFile.h"

#include <cerrno>
#include <string>

using namespace storage_posix;

GrammarSaveResult WriteStateFile(const std::filesystem::path& path, std::string_view bytes,
                                 const SaveHooks& hooks)
{
    const fs::path folderPath = FolderOf(path);
    const std::string leaf = path.filename().string();
    // A path such as "state/" has no leaf.
    if (leaf.empty())
        return Failed(SaveFailure::BadPath);
    const FileSizeSignalHold hold;
    FileDescriptor dir;
    // The lock comes before the clearing, which could otherwise remove the temporary file of a
    // write still running.
    if (const GrammarSaveResult opened = OpenLockedFolder(folderPath, dir); !opened)
        return opened;
    const Folder folder{dir.Get(), folderPath, TempLeaf(leaf), hooks};
    // What a write cut short left under the temporary name.
    folder.ClearStrays(leaf);
    if (!Replace(folder, leaf, bytes, std::nullopt, "", hooks.beforeReplace))
        return FailedWithErrno();
    return {};
}
