#pragma once

// What the POSIX save, the load's recovery and the first copy share: the
// open folder of the file, its lock, its one temporary name, and the write
// that replaces a name in one step. Only storage's POSIX sources include this.

#ifndef _WIN32

#include "FileDescriptor.h"
#include "GrammarSave.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace storage_posix {

namespace fs = std::filesystem;

// A write past the file-size limit raises SIGXFSZ, whose default action ends
// the process. While the save runs the signal is held back in this thread
// alone, so that the write fails with EFBIG and the save reports it; the
// signal the save raised is then taken off. Nothing process-wide changes: a
// handler the program installed stays, and other threads and the programs it
// starts keep the disposition they had.
class FileSizeSignalHold
{
public:
    FileSizeSignalHold()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
        m_bWasPending = IsPending();
    }
    ~FileSizeSignalHold()
    {
        int signal = 0;
        if (!m_bWasPending && IsPending())
            ::sigwait(&m_set, &signal);
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

private:
    static bool IsPending()
    {
        sigset_t pending;
        return ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
    }

    sigset_t m_set;
    sigset_t m_previous;
    bool m_bWasPending = false;
};

SaveFailure FailureFromErrno(int error);
GrammarSaveResult Failed(SaveFailure failure, int error = 0);
// The failure errno names.
GrammarSaveResult FailedWithErrno();

// Writes all of `bytes` at `offset`; false with errno set when it cannot.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset);
// A named write of the save, which a test can make fail halfway.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset, const SaveHooks& hooks, std::string_view name);
std::optional<std::string> ReadAllFrom(int fd);
// A regular file `name` in the open folder `dir`, no larger than `limit`.
std::optional<std::string> ReadFileAt(int dir, const std::string& name, std::size_t limit);

// The file `path` names once symbolic links are followed, through chains;
// none after too many links. A dangling link gives the path it points to.
std::optional<fs::path> FollowLinks(fs::path path);

// Two saves into one folder (two copies of the program) must not share the
// temporary name, so a save holds the folder's lock and waits a while for
// another to finish. Where the file system has no such locks it goes on.
bool LockFolder(int dir);

// The folder a path's file lies in ("." for a bare name).
inline fs::path FolderOf(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The one temporary name a save of the file `leaf` writes under, beside it
// (hidden; Folder::ClearStrays removes what a save cut short left there).
inline std::string TempLeaf(std::string_view leaf)
{
    return "." + std::string(leaf) + ".saving";
}

// Opens `folderPath` into `dir` and takes its lock; the failure to report
// when either cannot be done.
GrammarSaveResult OpenLockedFolder(const fs::path& folderPath, FileDescriptor& dir);

// The open folder of the file being saved, the one temporary name the save
// uses there, and the test seams.
struct Folder
{
    int dir;
    fs::path path;
    std::string tempLeaf;
    const SaveHooks& hooks;

    void Step(std::string_view what, std::string_view step) const
    {
        if (hooks.atStep)
            hooks.atStep(std::string(what) + std::string(step));
    }

    bool Exists(const std::string& name) const
    {
        struct stat st;
        return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }

    void RemoveIfFile(const std::string& name) const
    {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir, name.c_str(), 0);
    }

    // A crashed save leaves at most the temporary name; earlier versions left
    // one file per crash. Only those exact names of this file are removed.
    void ClearStrays(std::string_view leaf) const;
};

enum class Naming
{
    Replace, // the new file takes the place of one of that name
    NoReplace, // an existing file of that name stays, and the call fails with EEXIST
};

// Puts `bytes` under `leaf` by writing them, synced, to the temporary name
// and renaming that over `leaf`: the name holds the old file or the new one,
// never a part. With `mode` the file gets it; without, it keeps the mode the
// system gives a new file in this folder (umask, default ACL). On failure
// errno tells why.
bool Replace(const Folder& folder, const std::string& leaf, std::string_view bytes,
             std::optional<mode_t> mode, std::string_view what, const std::function<void()>& beforeReplace,
             Naming naming = Naming::Replace);

} // namespace storage_posix

#endif
