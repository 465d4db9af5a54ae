#include "FileDescriptor.h"
#include "GrammarFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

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

// Whether `name` is ".<leaf>.<pid>.<n>.saving", the temporary name that
// earlier versions of the save gave each attempt and left behind on a crash.
bool IsEarlierTempName(std::string_view name, std::string_view leaf)
{
    const std::string_view suffix = ".saving";
    if (name.size() < leaf.size() + 2 + suffix.size() || name[0] != '.' || name.substr(1, leaf.size()) != leaf
        || name[1 + leaf.size()] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view numbers = name.substr(leaf.size() + 2, name.size() - leaf.size() - 2 - suffix.size());
    const std::size_t dot = numbers.find('.');
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
    };
    return dot != std::string_view::npos && digits(numbers.substr(0, dot)) && digits(numbers.substr(dot + 1));
}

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

    void RemoveIfFile(const std::string& name) const
    {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dir, name.c_str(), 0);
    }

    // A crashed save leaves at most the temporary name; earlier versions left
    // one file per crash. Only those exact names of this file are removed.
    void ClearStrays(std::string_view leaf) const
    {
        RemoveIfFile(tempLeaf);
        std::error_code error;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (IsEarlierTempName(name, leaf))
                RemoveIfFile(name);
        }
    }
};

// Puts `bytes` under `leaf` by writing them, synced, to the temporary name
// and renaming that over `leaf`: the name holds the old file or the new one,
// never a part. With `mode` the file gets it; without, it keeps the mode the
// system gives a new file in this folder (umask, default ACL). On failure
// errno tells why.
bool Replace(const Folder& folder, const std::string& leaf, std::string_view bytes, std::optional<mode_t> mode,
             std::string_view what, const std::function<void()>& beforeReplace)
{
    // A file that takes the target's mode stays private until it has it.
    const mode_t createMode = mode ? 0600 : 0666;
    FileDescriptor temp;
    bool bNamed = false;
#ifdef O_TMPFILE
    // An unnamed file where the system offers one: a crash before it is named
    // leaves nothing.
    temp.Reset(::openat(folder.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode));
#endif
    const auto openNamed = [&] {
        temp.Reset(::openat(folder.dir, folder.tempLeaf.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                            createMode));
        bNamed = temp.Get() >= 0;
        return bNamed;
    };
    const auto fill = [&] {
        return (!mode || ::fchmod(temp.Get(), *mode) == 0) && WriteAllAt(temp.Get(), bytes, 0)
            && ::fsync(temp.Get()) == 0;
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
        if (::linkat(AT_FDCWD, self.c_str(), folder.dir, folder.tempLeaf.c_str(), AT_SYMLINK_FOLLOW) == 0)
            bNamed = true;
        // Without /proc the unnamed file cannot be given a name: the contents
        // are written again under one.
        else if (!openNamed() || !fill())
            return abandon();
    }
    folder.Step(what, "temp named");
    if (!temp.Close() || ::renameat(folder.dir, folder.tempLeaf.c_str(), folder.dir, leaf.c_str()) != 0)
        return abandon();
    folder.Step(what, "replaced");
    ::fsync(folder.dir);
    return true;
}

// Rewrites the regular file `target` under `leaf` in its own inode, for a file
// whose other hard links must see the new contents or whose folder takes no
// new names. Its old contents are first put in "<leaf>.bak" beside it; a
// folder that takes no new names cannot hold one, and the file is then
// rewritten without. Growing text is written past the old end first: when a
// full disk or a size limit stops that, cutting the file back leaves the old
// contents whole. Only a crash or an I/O error while the old bytes are being
// overwritten leaves a mixed file, and the .bak then holds the old one.
bool RewriteInPlace(const Folder& folder, const std::string& leaf, const struct stat& target, std::string_view bytes)
{
    FileDescriptor file(::openat(folder.dir, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || st.st_dev != target.st_dev || st.st_ino != target.st_ino)
        return false;
    const std::optional<std::string> old = ReadAllFrom(file.Get());
    if (!old)
        return false;
    if (!Replace(folder, leaf + ".bak", *old, target.st_mode & 07777, "backup: ", {})
        && errno != EACCES && errno != EPERM)
        return false;
    if (folder.hooks.beforeReplace)
        folder.hooks.beforeReplace();

    const std::size_t oldSize = old->size();
    if (bytes.size() > oldSize) {
        if (!WriteAllAt(file.Get(), bytes.substr(oldSize), static_cast<off_t>(oldSize)) || ::fsync(file.Get()) != 0) {
            ::ftruncate(file.Get(), static_cast<off_t>(oldSize));
            ::fsync(file.Get());
            return false;
        }
        folder.Step("", "tail written");
    }
    if (!WriteAllAt(file.Get(), bytes.substr(0, std::min(oldSize, bytes.size())), 0)
        || ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.Get()) != 0)
        return false;
    folder.Step("", "rewritten");
    return file.Close();
}

} // namespace

bool SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                     const SaveHooks& hooks)
{
    if (path.empty())
        return false;
    // The learner may keep the file elsewhere and link it in: the real file
    // is written, in its own folder, and the link stays.
    const std::optional<fs::path> real = FollowLinks(path);
    if (!real)
        return false;
    const fs::path folderPath = real->has_parent_path() ? real->parent_path() : fs::path(".");
    const std::string leaf = real->filename().string();

    const FileSizeSignalHold hold;
    FileDescriptor dir(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0 || !LockFolder(dir.Get()))
        return false;
    struct stat target;
    const bool exists = ::fstatat(dir.Get(), leaf.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return false;
    // A read-only file stays as it is, even for a user who could replace it.
    if (exists
        && (!S_ISREG(target.st_mode) || (target.st_mode & 0222) == 0
            || ::faccessat(dir.Get(), leaf.c_str(), W_OK, 0) != 0))
        return false;

    const Folder folder{dir.Get(), folderPath, "." + leaf + ".saving", hooks};
    folder.ClearStrays(leaf);
    const std::string bytes = SerializeGrammar(store);
    // Replacing a file with several names would split it from the others.
    if (exists && target.st_nlink > 1)
        return RewriteInPlace(folder, leaf, target, bytes);
    const std::optional<mode_t> mode = exists ? std::optional<mode_t>(target.st_mode & 07777) : std::nullopt;
    if (Replace(folder, leaf, bytes, mode, "", hooks.beforeReplace))
        return true;
    // The folder takes no new names, or will not let this user replace the
    // file: a writable file can still be rewritten where it is.
    if (exists && (errno == EACCES || errno == EPERM))
        return RewriteInPlace(folder, leaf, target, bytes);
    return false;
}
