#include "ReviewLog.h"

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>

#include <string>

namespace {

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Appenders take turns through a lock on one byte far beyond any log's end,
// which no read or write ever touches: the look at the last byte and the
// write that follows belong together, and not every system that runs
// Windows programs (Wine) keeps one handle's appends from running into
// another's.
class AppendTurn
{
public:
    explicit AppendTurn(HANDLE file) : m_file(file)
    {
        m_at.Offset = 0;
        m_at.OffsetHigh = 0x7FFFFFFF;
        m_bHeld = LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &m_at) != 0;
    }
    ~AppendTurn()
    {
        if (m_bHeld)
            UnlockFileEx(m_file, 0, 1, 0, &m_at);
    }
    AppendTurn(const AppendTurn&) = delete;
    AppendTurn& operator=(const AppendTurn&) = delete;

    bool Held() const { return m_bHeld; }

private:
    HANDLE m_file;
    OVERLAPPED m_at{};
    bool m_bHeld = false;
};

} // namespace

bool ReviewLogAppender::Open(const std::filesystem::path& path)
{
    Close();
    // Append data without write data: the system puts every write at the
    // file's end, as O_APPEND does. Read data lets the appender look at the
    // last byte; the sharing lets other programs read and append meanwhile.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

bool ReviewLogAppender::WriteAtEnd(std::string_view line)
{
    const HANDLE file = Handle(m_handle);
    const AppendTurn turn(file);
    if (!turn.Held())
        return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return false;
    std::string bytes;
    if (size.QuadPart == 0) {
        bytes.append(kReviewLogHeader);
        bytes += '\n';
    } else {
        char last = '\n';
        DWORD got = 0;
        OVERLAPPED at{};
        const ULONGLONG offset = static_cast<ULONGLONG>(size.QuadPart - 1);
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // A lone CR ends a line as well (an old Mac editor's line end).
        if (!ReadFile(file, &last, 1, &got, &at) || got != 1 || (last != '\n' && last != '\r'))
            bytes += '\n';
    }
    bytes.append(line);
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
}

bool ReviewLogAppender::Sync()
{
    return IsOpen() && FlushFileBuffers(Handle(m_handle)) != 0;
}

void ReviewLogAppender::Close()
{
    if (IsOpen())
        CloseHandle(Handle(m_handle));
    m_handle = -1;
}
