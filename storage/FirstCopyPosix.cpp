#include "FileDescriptor.h"
#include "FirstCopy.h"
#include "FolderPosix.h"

#include <cerrno>
#include <string>

using namespace storage_posix;

CreateFileResult CreateFileOnce(const std::filesystem::path& path, std::string_view bytes,
                                const SaveHooks& hooks)
{
    const fs::path folderPath = FolderOf(path);
    const std::string leaf = path.filename().string();
    const FileSizeSignalHold hold;
    FileDescriptor dir;
    if (leaf.empty() || !OpenLockedFolder(folderPath, dir))
        return CreateFileResult::Failed;
    const Folder folder{dir.Get(), folderPath, TempLeaf(leaf), hooks};
    // An earlier call cut short, where the system has no unnamed files, left
    // its temporary file; nothing else ever has that name.
    folder.ClearStrays(leaf);
    if (folder.Exists(leaf))
        return CreateFileResult::Exists;
    if (Replace(folder, leaf, bytes, std::nullopt, "", hooks.beforeReplace, Naming::NoReplace))
        return CreateFileResult::Created;
    return errno == EEXIST ? CreateFileResult::Exists : CreateFileResult::Failed;
}
