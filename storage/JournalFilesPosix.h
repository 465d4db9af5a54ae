#pragma once

// The copy and the journal of a rewrite in place, shared by the POSIX save
// and the load's recovery. Only storage's POSIX sources include this.

#ifndef _WIN32

#include "FileDescriptor.h"
#include "FolderPosix.h"
#include "GrammarLoad.h"
#include "SaveJournal.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace storage_posix {

// The copy and the journal of one rewrite in place, in their open folder
// (the file's own, or the state folder).
class JournalFiles
{
public:
    // Beside the file, where the file's folder takes new names; they share
    // the file's temporary name.
    static JournalFiles Beside(const Folder& folder, const std::string& leaf)
    {
        return JournalFiles(folder, folder.tempLeaf, JournalPlaceBeside(folder.path / leaf),
                            FileDescriptor());
    }

    // In the state folder, keyed by the file's device and inode; made when
    // `bCreate` and missing, for the learner alone. Without it errno tells
    // why (0: no state folder is named).
    static std::optional<JournalFiles> InState(const Folder& folder, const fs::path& stateFolder,
                                               const struct stat& target, bool bCreate)
    {
        errno = 0;
        if (stateFolder.empty())
            return std::nullopt;
        struct stat st;
        if (bCreate && ::stat(stateFolder.c_str(), &st) != 0) {
            // Making the folder is the first write of the copy: a full disk
            // stops it as it would the copy.
            if (folder.hooks.writeError) {
                if (const int error = folder.hooks.writeError("state folder"); error != 0) {
                    errno = error;
                    return std::nullopt;
                }
            }
            std::error_code error;
            if (fs::create_directories(stateFolder, error)) {
                fs::permissions(stateFolder, fs::perms::owner_all, error);
            } else if (error) {
                errno = error.value();
                return std::nullopt;
            }
        }
        FileDescriptor dir(::open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0)
            return std::nullopt;
        SaveJournalPlace place = JournalPlaceInStateFolder(stateFolder, target.st_dev, target.st_ino);
        const std::string tempLeaf = TempLeaf(place.copy.filename().string());
        return JournalFiles(folder, tempLeaf, std::move(place), std::move(dir));
    }

    JournalFiles(JournalFiles&&) noexcept = default;

    const SaveJournalPlace& Place() const { return m_place; }
    bool InStateFolder() const { return m_ownDir.Get() >= 0; }
    bool JournalExists() const { return m_folder.Exists(m_strJournal); }

    bool WriteCopy(std::string_view bytes, std::optional<mode_t> mode) const
    {
        if (InStateFolder())
            m_folder.RemoveIfFile(m_folder.tempLeaf);
        return Replace(m_folder, m_strCopy, bytes, mode, "backup: ", {});
    }

    bool WriteJournal(const SaveJournal& journal) const
    {
        return Replace(m_folder, m_strJournal, FormatSaveJournal(journal), 0600, "journal: ", {});
    }

    std::optional<std::string> ReadJournal() const { return ReadFileAt(m_folder.dir, m_strJournal, 1 << 16); }
    std::optional<std::string> ReadCopy() const
    {
        return ReadFileAt(m_folder.dir, m_strCopy, std::numeric_limits<std::size_t>::max());
    }

    // The rewrite is over: the journal goes, synced, and a copy in the state
    // folder with it (one beside the file stays as the learner's backup).
    void Close() const
    {
        ::unlinkat(m_folder.dir, m_strJournal.c_str(), 0);
        ::fsync(m_folder.dir);
        m_folder.Step("", "journal removed");
        RemoveStateCopy();
    }

    void RemoveStateCopy() const
    {
        if (InStateFolder())
            ::unlinkat(m_folder.dir, m_strCopy.c_str(), 0);
    }

    // A save killed before its journal was written leaves the state folder's
    // copy, or its temporary file; without a journal neither brings anything
    // back.
    void RemoveStrays() const
    {
        if (!InStateFolder() || JournalExists())
            return;
        m_folder.RemoveIfFile(m_folder.tempLeaf);
        m_folder.RemoveIfFile(m_strCopy);
    }

private:
    JournalFiles(const Folder& folder, const std::string& tempLeaf, SaveJournalPlace place,
                 FileDescriptor ownDir)
        : m_ownDir(std::move(ownDir))
        , m_folder{m_ownDir.Get() >= 0 ? m_ownDir.Get() : folder.dir, place.copy.parent_path(), tempLeaf,
                   folder.hooks}
        , m_strCopy(place.copy.filename().string())
        , m_strJournal(place.journal.filename().string())
        , m_place(std::move(place))
    {
    }

    FileDescriptor m_ownDir;
    Folder m_folder;
    std::string m_strCopy;
    std::string m_strJournal;
    SaveJournalPlace m_place;
};

// The journal left for the file, beside it or in the state folder.
std::optional<JournalFiles> FindJournal(const Folder& folder, const std::string& leaf,
                                        const struct stat& target, const fs::path& stateFolder);

// Deals with the journal left for the file, as the load does: a file that
// holds neither contents is put back from the copy in place (in
// RecoveryPosix.cpp). The load calls it, and so does a save that finds a
// journal: a copy that could not be written back before may be now.
SaveRecovery Recover(const Folder& folder, const std::string& leaf, const struct stat& target,
                     const fs::path& stateFolder);

} // namespace storage_posix

#endif
