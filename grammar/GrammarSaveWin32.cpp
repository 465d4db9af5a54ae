#include "GrammarFile.h"

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>

bool SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                     const SaveHooks& hooks)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    const std::string bytes = SerializeGrammar(store);
    std::filesystem::path temp = path;
    temp += L".saving";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0
        && written == bytes.size() && FlushFileBuffers(file) != 0;
    CloseHandle(file);
    if (ok && hooks.beforeReplace)
        hooks.beforeReplace();
    if (ok) {
        ok = exists ? ReplaceFileW(path.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr) != 0
                    : MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}
