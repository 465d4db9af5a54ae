#include "FileDescriptor.h"
#include "FolderPosix.h"
#include "GrammarSave.h"
#include "JournalFilesPosix.h"

#include "grammar/GrammarFile.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

using namespace storage_posix;

namespace {

// Whether the bytes hold at least one entry: a CR LF in UTF-16 units.
bool HasEntries(std::string_view bytes)
{
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 2) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\0' && bytes[i + 2] == '\n' && bytes[i + 3] == '\0')
            return true;
    }
    return false;
}

// Rewrites the regular file `target` under `leaf` in its own inode, for a file
// whose other hard links must see the new contents or whose folder takes no
// new names. A whole copy of its old contents and a journal are synced first
// (beside it, else in the state folder), so that a rewrite cut short is put
// right at the next load; without a place for them the file is not touched.
// Growing text is written past the old end first: when a full disk or a size
// limit stops that, cutting the file back leaves the old contents whole. An
// overwrite of the old bytes that fails is undone from memory; where even
// that fails (a copy-on-write file system out of space), the journal stays.
GrammarSaveResult RewriteInPlace(const Folder& folder, const std::string& leaf, const struct stat& target,
                                 std::string_view bytes, const fs::path& stateFolder)
{
    FileDescriptor file(::openat(folder.dir, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0)
        return FailedWithErrno();
    if (st.st_dev != target.st_dev || st.st_ino != target.st_ino)
        return Failed(SaveFailure::Busy);
    const std::optional<std::string> old = ReadAllFrom(file.Get());
    if (!old)
        return FailedWithErrno();
    // The copy must be worth restoring: contents that do not load never
    // become the copy, and are not overwritten without one.
    if (!HasEntries(*old))
        return Failed(SaveFailure::NotGrammarFile);

    JournalFiles beside = JournalFiles::Beside(folder, leaf);
    std::optional<JournalFiles> inState;
    const JournalFiles* place = &beside;
    if (!beside.WriteCopy(*old, target.st_mode & 07777)) {
        if (errno != EACCES && errno != EPERM)
            return FailedWithErrno();
        // The folder takes no new names: the copy goes to the state folder.
        if (std::optional<JournalFiles> found = JournalFiles::InState(folder, stateFolder, target, true)) {
            inState.emplace(std::move(*found));
        } else {
            // A full disk is told as such: space freed lets the copy be made.
            const int error = errno;
            const SaveFailure cause = FailureFromErrno(error);
            return cause == SaveFailure::DiskFull || cause == SaveFailure::TooLarge
                    || cause == SaveFailure::HardIO
                ? Failed(cause, error)
                : Failed(SaveFailure::NoPlaceForCopy, error);
        }
        place = &*inState;
        if (!place->WriteCopy(*old, 0600)) {
            const GrammarSaveResult failure = FailedWithErrno();
            return failure.failure == SaveFailure::AccessDenied
                ? Failed(SaveFailure::NoPlaceForCopy, failure.nSystemError)
                : failure;
        }
    }
    const SaveJournal journal{(folder.path / leaf).string(),
                              static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino),
                              old->size(),
                              ContentChecksum(*old),
                              bytes.size(),
                              ContentChecksum(bytes),
                              static_cast<std::int64_t>(std::time(nullptr))};
    if (!place->WriteJournal(journal)) {
        const GrammarSaveResult failure = FailedWithErrno();
        place->RemoveStateCopy();
        return failure;
    }
    if (folder.hooks.beforeReplace)
        folder.hooks.beforeReplace();

    const int fd = file.Get();
    const std::size_t oldSize = old->size();
    // Puts the old contents back after a failed write; the journal goes once
    // they are synced.
    const auto undo = [&](bool bOverwritten) {
        const GrammarSaveResult failure = FailedWithErrno();
        if ((!bOverwritten || WriteAllAt(fd, *old, 0, folder.hooks, "undo"))
            && ::ftruncate(fd, static_cast<off_t>(oldSize)) == 0 && ::fsync(fd) == 0)
            place->Close();
        return failure;
    };
    if (bytes.size() > oldSize) {
        if (!WriteAllAt(fd, bytes.substr(oldSize), static_cast<off_t>(oldSize), folder.hooks, "tail write")
            || ::fsync(fd) != 0)
            return undo(false);
        folder.Step("", "tail written");
    }
    const std::string_view head = bytes.substr(0, std::min(oldSize, bytes.size()));
    if (!WriteAllAt(fd, head, 0, folder.hooks, "overwrite")
        || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        return undo(true);
    folder.Step("", "rewritten");
    // Should the close report an error, the journal stays for the next load
    // to compare.
    if (!file.Close())
        return FailedWithErrno();
    place->Close();
    return {};
}

} // namespace

GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const std::filesystem::path& stateFolder, const SaveHooks& hooks)
{
    if (path.empty())
        return Failed(SaveFailure::BadPath);
    // The learner may keep the file elsewhere and link it in: the real file
    // is written, in its own folder, and the link stays.
    const std::optional<fs::path> real = FollowLinks(path);
    if (!real)
        return Failed(SaveFailure::BadPath, ELOOP);
    const fs::path folderPath = FolderOf(*real);
    const std::string leaf = real->filename().string();

    const FileSizeSignalHold hold;
    FileDescriptor dir;
    if (const GrammarSaveResult opened = OpenLockedFolder(folderPath, dir); !opened)
        return opened;
    struct stat target;
    const bool exists = ::fstatat(dir.Get(), leaf.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return FailedWithErrno();
    // A read-only file stays as it is, even for a user who could replace it.
    if (exists && !S_ISREG(target.st_mode))
        return Failed(SaveFailure::NotAFile);
    if (exists && (target.st_mode & 0222) == 0)
        return Failed(SaveFailure::ReadOnly);
    if (exists && ::faccessat(dir.Get(), leaf.c_str(), W_OK, 0) != 0)
        return FailedWithErrno();

    const Folder folder{dir.Get(), folderPath, TempLeaf(leaf), hooks};
    folder.ClearStrays(leaf);
    // A rewrite in place that was cut short, or whose undo failed too (a
    // copy-on-write file system out of space), is put right from its copy
    // first, as the next load would do: once space is back, the save goes on.
    // While the copy cannot be written back, or does not match its journal,
    // the file is not written, or its copy would no longer bring it back.
    if (exists) {
        // Without a journal there is nothing to put right (Outcome::None).
        const SaveRecovery recovery = Recover(folder, leaf, target, stateFolder);
        if (recovery.outcome == SaveRecovery::Outcome::RestoreFailed)
            return Failed(recovery.cause == SaveFailure::None ? SaveFailure::JournalOpen : recovery.cause);
        if (recovery.outcome == SaveRecovery::Outcome::CopyMismatch)
            return Failed(SaveFailure::JournalOpen);
    }
    const std::string bytes = SerializeGrammar(store);
    // Replacing a file with several names would split it from the others.
    if (exists && target.st_nlink > 1)
        return RewriteInPlace(folder, leaf, target, bytes, stateFolder);
    const std::optional<mode_t> mode = exists ? std::optional<mode_t>(target.st_mode & 07777) : std::nullopt;
    if (Replace(folder, leaf, bytes, mode, "", hooks.beforeReplace))
        return {};
    // The folder takes no new names, or will not let this user replace the
    // file: a writable file can still be rewritten where it is.
    if (exists && (errno == EACCES || errno == EPERM))
        return RewriteInPlace(folder, leaf, target, bytes, stateFolder);
    return FailedWithErrno();
}
