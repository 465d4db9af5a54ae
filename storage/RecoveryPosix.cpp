#include "FileDescriptor.h"
#include "FolderPosix.h"
#include "GrammarLoad.h"
#include "JournalFilesPosix.h"

#include <cerrno>
#include <optional>
#include <string>

using namespace storage_posix;

namespace storage_posix {

// Deals with a journal left for the file: see LoadGrammarFileRecovering.
SaveRecovery Recover(const Folder& folder, const std::string& leaf, const struct stat& target,
                     const fs::path& stateFolder)
{
    SaveRecovery recovery;
    const std::optional<JournalFiles> place = FindJournal(folder, leaf, target, stateFolder);
    if (!place)
        return recovery;
    recovery.place = place->Place();
    const std::optional<std::string> text = place->ReadJournal();
    const std::optional<SaveJournal> journal = text ? ParseSaveJournal(*text) : std::nullopt;
    if (!journal) {
        recovery.outcome = SaveRecovery::Outcome::CopyMismatch;
        return recovery;
    }
    recovery.nStarted = journal->nStarted;

    // Read-only now, the file can still be compared.
    FileDescriptor file(::openat(folder.dir, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    const int writeError = file.Get() < 0 ? errno : 0;
    if (file.Get() < 0)
        file.Reset(::openat(folder.dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<std::string> current = file.Get() >= 0 ? ReadAllFrom(file.Get()) : std::nullopt;
    const auto holds = [&](std::uint64_t nSize, std::uint64_t nChecksum) {
        return current && current->size() == nSize && ContentChecksum(*current) == nChecksum;
    };
    // The rewrite ended, or had not begun (or was undone): the file is whole.
    if (holds(journal->nNewSize, journal->nNewChecksum) || holds(journal->nOldSize, journal->nOldChecksum)) {
        place->Close();
        return recovery;
    }
    const std::optional<std::string> copy = place->ReadCopy();
    if (!copy || copy->size() != journal->nOldSize || ContentChecksum(*copy) != journal->nOldChecksum) {
        recovery.outcome = SaveRecovery::Outcome::CopyMismatch;
        return recovery;
    }
    // Back in place, so that every link sees the old contents again.
    const FileSizeSignalHold hold;
    if (writeError != 0 || file.Get() < 0) {
        recovery.outcome = SaveRecovery::Outcome::RestoreFailed;
        recovery.cause = FailureFromErrno(writeError != 0 ? writeError : errno);
        return recovery;
    }
    if (!WriteAllAt(file.Get(), *copy, 0, folder.hooks, "restore")
        || ::ftruncate(file.Get(), static_cast<off_t>(copy->size())) != 0 || ::fsync(file.Get()) != 0) {
        recovery.outcome = SaveRecovery::Outcome::RestoreFailed;
        recovery.cause = FailureFromErrno(errno);
        return recovery;
    }
    folder.Step("", "restored");
    place->Close();
    recovery.outcome = SaveRecovery::Outcome::Restored;
    return recovery;
}

} // namespace storage_posix

GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path,
                                            const std::filesystem::path& stateFolder, GrammarStore& store,
                                            const SaveHooks& hooks)
{
    GrammarLoadResult result;
    // The folder stays locked until the file is read: no save runs meanwhile.
    FileDescriptor dir;
    if (const std::optional<fs::path> real = path.empty() ? std::nullopt : FollowLinks(path)) {
        const fs::path folderPath = FolderOf(*real);
        const std::string leaf = real->filename().string();
        struct stat target;
        if (OpenLockedFolder(folderPath, dir)
            && ::fstatat(dir.Get(), leaf.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(target.st_mode)) {
            const Folder folder{dir.Get(), folderPath, TempLeaf(leaf), hooks};
            result.recovery = Recover(folder, leaf, target, stateFolder);
            // What saves killed earlier left goes now, unless a journal that
            // stays names it.
            if (result.recovery.outcome == SaveRecovery::Outcome::None
                || result.recovery.outcome == SaveRecovery::Outcome::Restored) {
                folder.ClearStrays(leaf);
                if (const std::optional<JournalFiles> state =
                        JournalFiles::InState(folder, stateFolder, target, false))
                    state->RemoveStrays();
            }
        }
    }
    // A copy that could not be written back is read instead of the torn file.
    const bool bFromCopy = result.recovery.outcome == SaveRecovery::Outcome::RestoreFailed;
    result.error = LoadGrammarFile(bFromCopy ? result.recovery.place.copy : path, store, {}, &result.kind);
    return result;
}
