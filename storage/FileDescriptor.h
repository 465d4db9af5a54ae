/*
 * Owns one POSIX descriptor, with -1 for none, and hands it on by moving, so that two objects
 * never close the same one.
 */
#pragma once

#ifndef _WIN32

#include <unistd.h>

#include <utility>

// An open POSIX file descriptor, closed when it goes.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) { }
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        // The descriptor is taken out before Reset closes anything, so moving an object to itself
        // keeps it open.
        Reset(std::exchange(other.m_fd, -1));
        return *this;
    }

    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    int Get() const { return m_fd; }
    bool Close()
    {
        // Cleared even if close fails, so it is never closed twice.
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

#endif
