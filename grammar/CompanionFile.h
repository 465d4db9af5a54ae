#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The readable UTF-8 files that ship beside the grammar file (confusable
// groups, meanings, translations) and that learners extend for their own
// entries. They are read at every start, so a file made by mistake (a huge
// one, or one without line ends) must not hold the start: files and lines
// beyond these limits are skipped. The shipped files are far below them.
inline constexpr std::size_t kCompanionFileLimit = std::size_t{4} << 20; // 4 MiB
inline constexpr std::size_t kCompanionLineLimit = std::size_t{4} << 10; // 4 KiB

// What reading a companion file gave.
struct CompanionRead
{
    enum class Status
    {
        Read,
        Missing, // no such file, or not a regular file (a FIFO would block the start)
        TooLarge, // over kCompanionFileLimit; nothing of it is read
        Unreadable, // open or read failed
    };
    Status status = Status::Missing;
    std::string text; // the whole file when Read
};

// Reads the whole file within kCompanionFileLimit.
CompanionRead ReadCompanionFileWithin(const std::filesystem::path& path);

// The whole file; nullopt when it is missing, is not a regular file, is over
// the size limit or cannot be read.
std::optional<std::string> ReadCompanionFile(const std::filesystem::path& path);

// The files in turn, each whole file's text handed to T::AddText (where T
// says so, a later file's line replaces an earlier one's); a file that
// ReadCompanionFile does not give is passed over.
template <typename T>
T ReadCompanionFiles(const std::vector<std::filesystem::path>& vecPaths)
{
    T companions;
    for (const std::filesystem::path& path : vecPaths) {
        if (const std::optional<std::string> text = ReadCompanionFile(path))
            companions.AddText(*text);
    }
    return companions;
}

// The fields of a line of exactly N TAB-separated fields whose first is not
// empty; nullopt for any other line. The fields are still UTF-8.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> CompanionFields(std::string_view line)
{
    std::array<std::string_view, N> fields;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    if (fields[0].empty() || line.find('\t') != std::string_view::npos)
        return std::nullopt;
    fields[N - 1] = line;
    return fields;
}

// "word<TAB>value": the key a companion's word and a value of it make.
std::u16string CompanionKey(std::u16string_view strWord, std::u16string_view strValue);

// The line's warning for the check tool when a line is skipped for its length.
std::string CompanionLongLineWarning();

// The file's warning for the check tool when it is skipped for its size.
std::string CompanionLargeFileWarning();

// Where the line at the start of `text` ends: its first "\r" or "\n". A
// plain loop: find_first_of, which asks the set of two about every byte,
// read the shipped files a third slower.
inline std::size_t CompanionLineEnd(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return i;
    }
    return std::string_view::npos;
}

// Calls fn(nLine, line) for every line that holds data: a leading byte-order
// mark is dropped; a line ends at "\n", "\r\n" or a lone "\r" (an old Mac
// editor's line end); blank lines (nothing but blanks and TABs) and lines
// starting with '#' are passed over, and so are lines over
// kCompanionLineLimit bytes, for which tooLong(nLine) is called instead.
// nLine counts every line of the text from 1; `line` is still UTF-8.
template <typename Fn, typename TooLong>
void ForEachCompanionLine(std::string_view text, Fn&& fn, TooLong&& tooLong)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t nLine = 0;
    while (!text.empty()) {
        const std::size_t end = CompanionLineEnd(text);
        std::string_view line = text.substr(0, end);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
        ++nLine;
        if (line.size() > kCompanionLineLimit) {
            tooLong(nLine);
            continue;
        }
        if (line.starts_with('#') || line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        fn(nLine, line);
    }
}

template <typename Fn>
void ForEachCompanionLine(std::string_view text, Fn&& fn)
{
    ForEachCompanionLine(text, std::forward<Fn>(fn), [](std::size_t) {});
}
