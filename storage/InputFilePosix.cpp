/*
 * Opens a regular file through POSIX calls and reads it in blocks, with failures of the open
 * turned from errno into FileError. Open must have succeeded before Read, which works on the
 * descriptor it stored until the destructor closes it.
 */
#include "InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileError ErrorFromErrno(int code)
{
    switch (code) {
    case ENOENT:
        return FileError::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileError::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError::AccessDenied;
    case EISDIR:
        return FileError::NotAFile;
    case EMFILE:
    case ENFILE:
        return FileError::TooManyOpenFiles;
    case EIO:
        return FileError::HardIO;
    case EBUSY:
    case ETXTBSY:
        return FileError::SharingViolation;
    default:
        return FileError::Generic;
    }
}

} // namespace

InputFile::~InputFile()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

FileError InputFile::Open(const std::filesystem::path& path)
{
    if (path.empty())
        return FileError::NotFound;
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrorFromErrno(errno);
    // Stored before the checks below, so that the destructor closes the descriptor even when one
    // of them refuses the file.
    m_handle = fd;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return ErrorFromErrno(errno);
    // A directory, FIFO, socket or device has no contents to load, and a
    // read from some of them never ends.
    if (!S_ISREG(st.st_mode))
        return FileError::NotAFile;
    // F_SETFL replaces the whole set of status flags, so the current ones are fetched first and
    // only O_NONBLOCK is dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ErrorFromErrno(errno);
    m_nSize = static_cast<std::size_t>(st.st_size);
    return FileError::None;
}

bool InputFile::Read(char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        // A short read is carried on: asked for 10 bytes and given 4, the next call asks for 6 at
        // data + 4.
        const ssize_t n = ::read(static_cast<int>(m_handle), data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // The end of the file counts as success, with got below size.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}
