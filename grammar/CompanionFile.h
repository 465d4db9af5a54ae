#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The readable UTF-8 files that ship beside the grammar file (confusable
// groups, meanings) and that learners extend for their own entries.

// The whole file; nullopt when it is missing, is not a regular file (a FIFO
// would block the start) or cannot be read.
std::optional<std::string> ReadCompanionFile(const std::filesystem::path& path);

// Calls fn(nLine, line) for every line that holds data: a leading byte-order
// mark is dropped, a line's final "\r" too, and blank lines (nothing but
// blanks and TABs) and lines starting with '#' are passed over. nLine counts
// every line of the text from 1; `line` is still UTF-8.
template <typename Fn>
void ForEachCompanionLine(std::string_view text, Fn&& fn)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t nLine = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++nLine;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('#') || line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        fn(nLine, line);
    }
}
