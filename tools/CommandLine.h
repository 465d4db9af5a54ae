#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A file name from text of the command line (or a part of it).
std::filesystem::path PathFromText(std::string_view text);

// Text of the command line (a file name, say) as UTF-16 units for messages:
// byte by byte where it is not UTF-8.
std::u16string TextUnits(std::string_view text);

// The renames.tsv files that carry a grammar file's old words to its
// entries, in the order they are read: the installed data folder's (found
// from the tool's own folder, as the program finds it), then the one beside
// the grammar file (a portable folder, or a data folder checked as such).
// Missing ones are passed over by the reader.
std::vector<std::filesystem::path> RenamesFilesFor(const std::filesystem::path& grammarFile);

// The game's font the program draws with: azuki.ttf beside the grammar file
// (a data or portable folder) when it is there, else the installed data
// folder's.
std::filesystem::path GameFontFor(const std::filesystem::path& grammarFile);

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
