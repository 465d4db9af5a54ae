#include "ReviewLog.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

bool ReviewLogAppender::Open(const std::filesystem::path& path)
{
    Close();
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

bool ReviewLogAppender::WriteAtEnd(std::string_view line)
{
    const int fd = Fd(m_handle);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    std::string bytes;
    if (st.st_size == 0) {
        bytes.append(kReviewLogHeader);
        bytes += '\n';
    } else {
        char last = '\n';
        ssize_t got;
        do
            got = ::pread(fd, &last, 1, st.st_size - 1);
        while (got < 0 && errno == EINTR);
        if (got != 1 || last != '\n')
            bytes += '\n';
    }
    bytes.append(line);
    // One write, so that O_APPEND puts the whole line at the end in one
    // step; a short write is a failure, as the rest written later could land
    // after another program's line.
    ssize_t written;
    do
        written = ::write(fd, bytes.data(), bytes.size());
    while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(bytes.size());
}

bool ReviewLogAppender::Sync()
{
    return IsOpen() && ::fsync(Fd(m_handle)) == 0;
}

void ReviewLogAppender::Close()
{
    if (IsOpen())
        ::close(Fd(m_handle));
    m_handle = -1;
}
