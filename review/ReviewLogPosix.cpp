#include "ReviewLog.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// Appenders take turns: the look at the file's end and the write that
// follows belong together, or two programs appending at once to a new log
// would both write the header, and both end a line cut short. Each open file
// has its own lock, so two appenders of one program take turns too. Where
// the file system has no such locks, the appender goes on without.
class AppendTurn
{
public:
    explicit AppendTurn(int fd)
    {
        int result;
        do
            result = ::flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result == 0)
            m_fd = fd;
    }
    ~AppendTurn()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    AppendTurn(const AppendTurn&) = delete;
    AppendTurn& operator=(const AppendTurn&) = delete;

private:
    int m_fd = -1;
};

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
    const AppendTurn turn(fd);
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
        // A lone CR ends a line as well (an old Mac editor's line end).
        if (got != 1 || (last != '\n' && last != '\r'))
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
