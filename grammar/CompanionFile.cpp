/*
 * Reads a small side file whole or not at all, and builds the key and the warning texts that go
 * with such files. ReadCompanionFileWithin checks kind, size and content in turn and tells the
 * outcome by its status; ReadCompanionFile reduces that to the text or nothing.
 */
#include "CompanionFile.h"

#include <fstream>
#include <system_error>

CompanionRead ReadCompanionFileWithin(const std::filesystem::path& path)
{
    std::error_code error;
    // A failed status query also gives false here, so it counts as Missing, the default status.
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    // The size is known before anything is read: a huge file costs no more
    // than a small one.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return {CompanionRead::Status::Unreadable, {}};
    if (size > kCompanionFileLimit)
        return {CompanionRead::Status::TooLarge, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {CompanionRead::Status::Unreadable, {}};
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    // A file that grew meanwhile is read on, up to one byte over the limit.
    char buffer[65536];
    // The byte count is tested rather than the stream, since a short last read sets the fail bit
    // yet delivers data: 70000 bytes come as 65536, then 4464, then 0.
    while (text.size() <= kCompanionFileLimit && in.read(buffer, sizeof buffer).gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return {CompanionRead::Status::Unreadable, {}};
    if (text.size() > kCompanionFileLimit)
        return {CompanionRead::Status::TooLarge, {}};
    return {CompanionRead::Status::Read, std::move(text)};
}

std::optional<std::string> ReadCompanionFile(const std::filesystem::path& path)
{
    CompanionRead read = ReadCompanionFileWithin(path);
    if (read.status != CompanionRead::Status::Read)
        return std::nullopt;
    return std::move(read.text);
}

std::string CompanionLongLineWarning()
{
    return "the line is longer than 4 KiB and is skipped";
}

std::string CompanionLargeFileWarning()
{
    return "the file is larger than 4 MiB and is not read";
}

std::u16string CompanionKey(std::u16string_view strWord, std::u16string_view strValue)
{
    std::u16string key;
    key.reserve(strWord.size() + 1 + strValue.size());
    // The TAB keeps pairs apart that would otherwise run together: "ab" with "c" and "a" with "bc"
    // give different keys.
    key.append(strWord).append(1, u'\t').append(strValue);
    return key;
}
