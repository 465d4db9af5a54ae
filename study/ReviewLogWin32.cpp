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

} // namespace

bool ReviewLogAppender::Open(const std::filesystem::path& path)
{
    Close();
    // Append data without write data: the system puts every write at the
    // file's end, as O_APPEND does. Read data lets the appender look at the
    // last byte; the sharing lets other programs read and append meanwhile.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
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
        if (!ReadFile(file, &last, 1, &got, &at) || got != 1 || last != '\n')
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
