#include "FileDescriptor.h"
#include "GrammarFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <limits>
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

GrammarSaveResult Failed(SaveFailure failure, int error = 0)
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
    const std::string_view numbers =
        name.substr(leaf.size() + 2, name.size() - leaf.size() - 2 - suffix.size());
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

enum class Naming
{
    Replace, // the new file takes the place of one of that name
    NoReplace, // an existing file of that name stays, and the call fails with EEXIST
};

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

// Puts `bytes` under `leaf` by writing them, synced, to the temporary name
// and renaming that over `leaf`: the name holds the old file or the new one,
// never a part. With `mode` the file gets it; without, it keeps the mode the
// system gives a new file in this folder (umask, default ACL). On failure
// errno tells why.
bool Replace(const Folder& folder, const std::string& leaf, std::string_view bytes,
             std::optional<mode_t> mode, std::string_view what, const std::function<void()>& beforeReplace,
             Naming naming = Naming::Replace)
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

// Whether the bytes hold at least one entry: a CR LF in UTF-16 units.
bool HasEntries(std::string_view bytes)
{
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 2) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\0' && bytes[i + 2] == '\n' && bytes[i + 3] == '\0')
            return true;
    }
    return false;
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
    // `bCreate` and missing, for the learner alone.
    static std::optional<JournalFiles> InState(const Folder& folder, const fs::path& stateFolder,
                                               const struct stat& target, bool bCreate)
    {
        if (stateFolder.empty())
            return std::nullopt;
        if (bCreate) {
            std::error_code error;
            if (fs::create_directories(stateFolder, error))
                fs::permissions(stateFolder, fs::perms::owner_all, error);
        }
        FileDescriptor dir(::open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0)
            return std::nullopt;
        SaveJournalPlace place = JournalPlaceInStateFolder(stateFolder, target.st_dev, target.st_ino);
        const std::string tempLeaf = "." + place.copy.filename().string() + ".saving";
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
                                        const struct stat& target, const fs::path& stateFolder)
{
    JournalFiles beside = JournalFiles::Beside(folder, leaf);
    if (beside.JournalExists())
        return beside;
    std::optional<JournalFiles> state = JournalFiles::InState(folder, stateFolder, target, false);
    if (state && state->JournalExists())
        return state;
    return std::nullopt;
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
        if (std::optional<JournalFiles> found = JournalFiles::InState(folder, stateFolder, target, true))
            inState.emplace(std::move(*found));
        else
            return Failed(SaveFailure::NoPlaceForCopy);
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
    const fs::path folderPath = real->has_parent_path() ? real->parent_path() : fs::path(".");
    const std::string leaf = real->filename().string();

    const FileSizeSignalHold hold;
    FileDescriptor dir(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return FailedWithErrno();
    if (!LockFolder(dir.Get()))
        return Failed(SaveFailure::Busy);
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

    const Folder folder{dir.Get(), folderPath, "." + leaf + ".saving", hooks};
    folder.ClearStrays(leaf);
    // A rewrite in place that was cut short is put right by the next load; the
    // file is not written before, or its copy would no longer bring it back.
    if (exists && FindJournal(folder, leaf, target, stateFolder))
        return Failed(SaveFailure::JournalOpen);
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

namespace {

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

} // namespace

GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path,
                                            const std::filesystem::path& stateFolder, GrammarStore& store,
                                            const SaveHooks& hooks)
{
    GrammarLoadResult result;
    // The folder stays locked until the file is read: no save runs meanwhile.
    FileDescriptor dir;
    if (const std::optional<fs::path> real = path.empty() ? std::nullopt : FollowLinks(path)) {
        const fs::path folderPath = real->has_parent_path() ? real->parent_path() : fs::path(".");
        const std::string leaf = real->filename().string();
        dir.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat target;
        if (dir.Get() >= 0 && LockFolder(dir.Get())
            && ::fstatat(dir.Get(), leaf.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(target.st_mode)) {
            const Folder folder{dir.Get(), folderPath, "." + leaf + ".saving", hooks};
            result.recovery = Recover(folder, leaf, target, stateFolder);
        }
    }
    // A copy that could not be written back is read instead of the torn file.
    const bool bFromCopy = result.recovery.outcome == SaveRecovery::Outcome::RestoreFailed;
    result.error = LoadGrammarFile(bFromCopy ? result.recovery.place.copy : path, store, {}, &result.kind);
    return result;
}

CreateFileResult CreateFileOnce(const std::filesystem::path& path, std::string_view bytes,
                                const SaveHooks& hooks)
{
    const fs::path folderPath = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string leaf = path.filename().string();
    const FileSizeSignalHold hold;
    FileDescriptor dir(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (leaf.empty() || dir.Get() < 0 || !LockFolder(dir.Get()))
        return CreateFileResult::Failed;
    const Folder folder{dir.Get(), folderPath, "." + leaf + ".saving", hooks};
    // An earlier call cut short, where the system has no unnamed files, left
    // its temporary file; nothing else ever has that name.
    folder.ClearStrays(leaf);
    if (folder.Exists(leaf))
        return CreateFileResult::Exists;
    if (Replace(folder, leaf, bytes, std::nullopt, "", hooks.beforeReplace, Naming::NoReplace))
        return CreateFileResult::Created;
    return errno == EEXIST ? CreateFileResult::Exists : CreateFileResult::Failed;
}
