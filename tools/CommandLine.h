#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A file name from text of the command line (or a part of it).
std::filesystem::path PathFromText(std::string_view text);

// A tool's arguments as UTF-8 text and as file names, alike on every system.
// Windows hands main() its arguments in the ANSI code page, which cannot hold
// every file name (a Japanese one on a Western system): there they come from
// the wide command line instead.
class CommandLine
{
public:
    CommandLine(int argc, char** argv);

    int Count() const { return static_cast<int>(m_args.size()); }
    // The argument, for options and messages.
    const std::string& Text(int i) const { return m_args[static_cast<std::size_t>(i)]; }
    // The argument as a file name.
    std::filesystem::path Path(int i) const { return PathFromText(Text(i)); }

private:
    std::vector<std::string> m_args;
};
