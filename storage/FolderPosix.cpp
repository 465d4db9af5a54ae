#include "FolderPosix.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <thread>

namespace storage_posix {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// Whether `name` is ".<leaf>.<pid>.<n>.saving", the temporary name that
// earlier versions of the save gave each attempt and left behind on a crash.
bool IsEarlierTempName(std::string_view name, std::string_view leaf)
{
    const std::string_view suffix = ".saving";
    if (name.size() < leaf.size() + 2 + suffix.size() || name[0] != '.' || name.substr(1, leaf.size()) != leaf
        || name[1 + leaf.size()] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view numbers =
        name.substr(leaf.size() + 2, name.size() - leaf.size() - 2 - suffix.size());
    const std::size_t dot = numbers.find('.');
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
    };
    return dot != std::string_view::npos && digits(numbers.substr(0, dot)) && digits(numbers.substr(dot + 1));
}

// Gives the closed temporary file the name `leaf`, never replacing a file
// there. The folder's lock keeps other saves out meanwhile.
bool RenameNoReplace(const Folder& folder, const std::string& leaf)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(folder.dir, folder.tempLeaf.c_str(), folder.dir, leaf.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (folder.Exists(leaf)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder.dir, folder.tempLeaf.c_str(), folder.dir, leaf.c_str()) == 0;
}

} // namespace

SaveFailure FailureFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return SaveFailure::DiskFull;
    case EFBIG:
        return SaveFailure::TooLarge;
    case EROFS:
        return SaveFailure::ReadOnly;
    case EACCES:
    case EPERM:
        return SaveFailure::AccessDenied;
    case ENOENT:
    case ENOTDIR:
        return SaveFailure::FolderMissing;
    case ELOOP:
    case ENAMETOOLONG:
        return SaveFailure::BadPath;
    case EISDIR:
        return SaveFailure::NotAFile;
    case EIO:
        return SaveFailure::HardIO;
    default:
        return SaveFailure::Generic;
    }
}

GrammarSaveResult Failed(SaveFailure failure, int error)
{
    return {failure, error};
}

GrammarSaveResult FailedWithErrno()
{
    const int error = errno;
    return {FailureFromErrno(error), error};
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset)
{
    // A full disk or a size limit returns fewer bytes than asked; the next
    // write then reports the error.
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

// A named write of the save, which a test can make fail halfway.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset, const SaveHooks& hooks, std::string_view name)
{
    if (hooks.writeError) {
        if (const int error = hooks.writeError(name); error != 0) {
            WriteAllAt(fd, bytes.substr(0, bytes.size() / 2), offset);
            errno = error;
            return false;
        }
    }
    return WriteAllAt(fd, bytes, offset);
}

std::optional<std::string> ReadAllFrom(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> ReadFileAt(int dir, const std::string& name, std::size_t limit)
{
    FileDescriptor file(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)
        || static_cast<std::size_t>(st.st_size) > limit)
        return std::nullopt;
    return ReadAllFrom(file.Get());
}

// The file `path` names once symbolic links are followed, through chains;
// none after too many links. A dangling link gives the path it points to.
std::optional<fs::path> FollowLinks(fs::path path)
{
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// Two saves into one folder (two copies of the program) must not share the
// temporary name, so a save holds the folder's lock and waits a while for
// another to finish. Where the file system has no such locks it goes on.
bool LockFolder(int dir)
{
    for (int attempt = 0; attempt < 200;) {
        if (::flock(dir, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++attempt;
    }
    return false;
}

GrammarSaveResult OpenLockedFolder(const fs::path& folderPath, FileDescriptor& dir)
{
    dir.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return FailedWithErrno();
    if (!LockFolder(dir.Get()))
        return Failed(SaveFailure::Busy);
    return {};
}

void Folder::ClearStrays(std::string_view leaf) const
{
    RemoveIfFile(tempLeaf);
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsEarlierTempName(name, leaf))
            RemoveIfFile(name);
    }
}

// Puts `bytes` under `leaf` by writing them, synced, to the temporary name
// and renaming that over `leaf`: the name holds the old file or the new one,
// never a part. With `mode` the file gets it; without, it keeps the mode the
// system gives a new file in this folder (umask, default ACL). On failure
// errno tells why.
bool Replace(const Folder& folder, const std::string& leaf, std::string_view bytes,
             std::optional<mode_t> mode, std::string_view what, const std::function<void()>& beforeReplace,
             Naming naming)
{
    // A file that takes the target's mode stays private until it has it.
    const mode_t createMode = mode ? 0600 : 0666;
    const std::string writeName = std::string(what) + "write";
    FileDescriptor temp;
    bool bNamed = false;
#ifdef O_TMPFILE
    // An unnamed file where the system offers one: a crash before it is named
    // leaves nothing.
    temp.Reset(::openat(folder.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode));
#endif
    const auto openNamed = [&] {
        temp.Reset(::openat(folder.dir, folder.tempLeaf.c_str(),
                            O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, createMode));
        bNamed = temp.Get() >= 0;
        return bNamed;
    };
    const auto fill = [&] {
        return (!mode || ::fchmod(temp.Get(), *mode) == 0)
            && WriteAllAt(temp.Get(), bytes, 0, folder.hooks, writeName) && ::fsync(temp.Get()) == 0;
    };
    const auto abandon = [&] {
        const int error = errno;
        temp.Close();
        if (bNamed)
            ::unlinkat(folder.dir, folder.tempLeaf.c_str(), 0);
        errno = error;
        return false;
    };

    if (temp.Get() < 0 && !openNamed())
        return false;
    if (!fill())
        return abandon();
    folder.Step(what, "temp written");
    if (beforeReplace)
        beforeReplace();
    if (!bNamed) {
        const std::string self = folder.hooks.openFilesFolder + std::to_string(temp.Get());
        // A link to an existing name fails: for a new file the unnamed file
        // takes its name directly.
        const std::string& linkName = naming == Naming::NoReplace ? leaf : folder.tempLeaf;
        if (::linkat(AT_FDCWD, self.c_str(), folder.dir, linkName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (naming == Naming::NoReplace) {
                folder.Step(what, "replaced");
                ::fsync(folder.dir);
                return temp.Close();
            }
            bNamed = true;
        } else if (errno == EEXIST && naming == Naming::NoReplace) {
            return abandon();
        }
        // Without /proc the unnamed file cannot be given a name: the contents
        // are written again under one.
        else if (!openNamed() || !fill()) {
            return abandon();
        }
    }
    folder.Step(what, "temp named");
    if (!temp.Close())
        return abandon();
    if (naming == Naming::NoReplace
            ? !RenameNoReplace(folder, leaf)
            : ::renameat(folder.dir, folder.tempLeaf.c_str(), folder.dir, leaf.c_str()) != 0) {
        bNamed = true;
        return abandon();
    }
    folder.Step(what, "replaced");
    ::fsync(folder.dir);
    return true;
}

} // namespace storage_posix
