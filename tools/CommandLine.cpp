#include "CommandLine.h"

#ifdef _WIN32
#include "grammar/Utf8.h"

#include <windows.h>
#include <shellapi.h>
#endif

CommandLine::CommandLine(int argc, char** argv)
{
#ifdef _WIN32
    int n = 0;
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
