/*
 * Turns a tool's arguments into UTF-8 text and file names, and finds the data files that belong
 * with a grammar file. CommandLine stores the text once, and PathFromText makes a path from it
 * when one is asked for. GameFontFor and RenamesFilesFor both look beside the grammar file and in
 * the installed data folder, which is reached from ProgramFolder, the running tool's own folder.
 */
#include "CommandLine.h"

#include "grammar/CompanionNames.h"
#include "grammar/Utf8.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#ifndef ZK_DATA_FROM_PROGRAM
#define ZK_DATA_FROM_PROGRAM "../share/zettelkram/shipped"
#endif

namespace {

// The folder of the running tool; empty where the system does not say.
std::filesystem::path ProgramFolder()
{
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result as long as the buffer means the path was cut off, so it counts as unknown just as a
    // failure does.
    if (n == 0 || n >= path.size())
        return {};
    path.resize(n);
    return std::filesystem::path(path).parent_path();
#elif defined(__linux__)
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
#else
    return {};
#endif
}

} // namespace

CommandLine::CommandLine(int argc, char** argv)
{
#ifdef _WIN32
    int n = 0;
    // Should the split fail, main()'s own arguments are used below.
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i)
            m_args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
        LocalFree(wide);
        return;
    }
#endif
    m_args.assign(argv, argv + argc);
}

std::filesystem::path PathFromText(std::string_view text)
{
#ifdef _WIN32
    if (const auto units = Utf8ToUtf16(text))
        return std::wstring(units->begin(), units->end());
#endif
    // Elsewhere a file name is the bytes it was given.
    return std::filesystem::path(std::string(text));
}

std::u16string TextUnits(std::string_view text)
{
    return Utf8ToUtf16(text).value_or(std::u16string(text.begin(), text.end()));
}

std::filesystem::path GameFontFor(const std::filesystem::path& grammarFile)
{
    std::error_code error;
    const std::filesystem::path beside = grammarFile.parent_path() / "azuki.ttf";
    if (std::filesystem::is_regular_file(beside, error))
        return beside;
    const std::filesystem::path program = ProgramFolder();
    // With the tool in /usr/bin the default gives /usr/share/zettelkram/shipped/azuki.ttf once the
    // ".." is folded away.
    return program.empty() ? beside : (program / ZK_DATA_FROM_PROGRAM / "azuki.ttf").lexically_normal();
}

std::vector<std::filesystem::path> RenamesFilesFor(const std::filesystem::path& grammarFile)
{
    std::vector<std::filesystem::path> files;
    if (const std::filesystem::path program = ProgramFolder(); !program.empty())
        files.push_back((program / ZK_DATA_FROM_PROGRAM / CompanionNames::kRenames).lexically_normal());
    std::error_code error;
    // Made absolute so that a bare file name gets a folder too, and the comparison below can
    // recognise the installed folder.
    const std::filesystem::path file = std::filesystem::absolute(grammarFile, error);
    std::filesystem::path beside =
        ((error ? grammarFile : file).parent_path() / CompanionNames::kRenames).lexically_normal();
    // A grammar file checked in the installed folder itself would otherwise have its renames
    // listed twice.
    if (files.empty() || files.front() != beside)
        files.push_back(std::move(beside));
    return files;
}
