#pragma once

#include "FileError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

// The grammar file, open for reading. Each system opens and reads it its own
// way, in a source of its own (InputFilePosix.cpp, InputFileWin32.cpp).
class InputFile
{
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Anything but a regular file (a directory, a FIFO, a device) is refused
    // as NotAFile without waiting on it; Windows opens the file shared with
    // no other opener.
    FileError Open(const std::filesystem::path& path);

    // The file's size when it was opened.
    std::size_t SizeHint() const { return m_nSize; }

    // Fewer bytes than asked only at the end of the file; false on a failure.
    bool Read(char* data, std::size_t size, std::size_t& got);

private:
    // A POSIX file descriptor or a Windows handle; -1 for none on both.
    std::intptr_t m_handle = -1;
    std::size_t m_nSize = 0;
};
