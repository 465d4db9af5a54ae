/*
 * Writes one new file on POSIX systems: it locks the folder, clears the temporary name, checks
 * that the target is free, and has Replace write, sync and name the bytes. The lock lasts until
 * `dir` closes on return.
 */
#include "Backups.h"
#include "FileDescriptor.h"
#include "FolderPosix.h"

#include <cerrno>
#include <string>

using namespace storage_posix;

GrammarSaveResult WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                               std::string_view writeName, const SaveHooks& hooks)
{
    const fs::path folderPath = FolderOf(path);
    const std::string leaf = path.filename().string();
    if (leaf.empty())
        return Failed(SaveFailure::BadPath);
    const FileSizeSignalHold hold;
    FileDescriptor dir;
    if (const GrammarSaveResult opened = OpenLockedFolder(folderPath, dir); !opened)
        return opened;
    const Folder folder{dir.Get(), folderPath, TempLeaf(leaf), hooks};
    // What a copy cut short left under the temporary name.
    folder.RemoveIfFile(folder.tempLeaf);
    if (folder.Exists(leaf))
        return Failed(SaveFailure::Busy, EEXIST);
    // The learner's counts and answers are theirs alone.
    if (Replace(folder, leaf, bytes, mode_t{0600}, writeName, hooks.beforeReplace, Naming::NoReplace))
        return {};
    // Replace leaves its reason in errno; a name taken since the check above is Busy as well.
    return errno == EEXIST ? Failed(SaveFailure::Busy, EEXIST) : FailedWithErrno();
}
