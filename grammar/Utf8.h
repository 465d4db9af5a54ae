#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 text to UTF-16 units; nullopt for input that is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// Whether Utf8ToUtf16 takes `text`, without making the copy.
bool IsUtf8(std::string_view text);

// UTF-16 units to UTF-8. A unit that is not part of a valid surrogate pair is
// written with `lone` (for example as an escape); by default as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text, std::string_view (*lone)(char16_t, char (&)[8]) = nullptr);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// A file name as UTF-8 text, for messages and reports.
std::string PathUtf8(const std::filesystem::path& path);
