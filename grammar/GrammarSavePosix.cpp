#include "FileDescriptor.h"
#include "GrammarFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    // A full disk or a size limit returns fewer bytes than asked; the next
    // write then reports the error.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t DefaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::filesystem::path& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

// A name beside the target that no file has yet; empty when none was found.
std::filesystem::path FreeTempName(const std::filesystem::path& target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = target.parent_path()
            / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "."
               + std::to_string(attempt) + ".saving");
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT)
            return candidate;
    }
    return {};
}

} // namespace

bool SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                     const SaveHooks& hooks)
{
    if (path.empty())
        return false;
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists) {
        // A read-only file stays as it is, even for a user who could replace it.
        if (!S_ISREG(target.st_mode) || (target.st_mode & 0222) == 0
            || ::access(path.c_str(), W_OK) != 0)
            return false;
    }
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string bytes = SerializeGrammar(store);

    // An unnamed file where the system offers one, so that nothing is left
    // behind if the program dies before the replace; else a named one.
    std::filesystem::path tempName;
    FileDescriptor temp;
#ifdef O_TMPFILE
    temp.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
#endif
    const bool unnamed = temp.Get() >= 0;
    if (!unnamed) {
        tempName = FreeTempName(path);
        if (tempName.empty())
            return false;
        temp.Reset(::open(tempName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (temp.Get() < 0)
            return false;
    }
    const auto abandon = [&] {
        temp.Close();
        if (!tempName.empty())
            ::unlink(tempName.c_str());
        return false;
    };

    const mode_t mode = exists ? (target.st_mode & 07777) : DefaultFileMode();
    if (::fchmod(temp.Get(), mode) != 0 || !WriteAll(temp.Get(), bytes) || ::fsync(temp.Get()) != 0)
        return abandon();
    if (hooks.beforeReplace)
        hooks.beforeReplace();
    if (unnamed) {
        tempName = FreeTempName(path);
        const std::string self = "/proc/self/fd/" + std::to_string(temp.Get());
        if (tempName.empty()
            || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            tempName.clear();
            return abandon();
        }
    }
    if (!temp.Close() || ::rename(tempName.c_str(), path.c_str()) != 0)
        return abandon();
    SyncFolder(folder);
    return true;
}
