#include "SaveJournal.h"

#include "grammar/CompanionFile.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeading = "Zettelkram save journal 1";

// The keys in the order they are written; every one must be there.
constexpr std::string_view kKeys[] = {"file",         "device",   "inode",        "old size",
                                      "old checksum", "new size", "new checksum", "started"};

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out, int base = 10)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string Hex(std::uint64_t value)
{
    char digits[17];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    return std::string(digits, end);
}

} // namespace

std::uint64_t ContentChecksum(std::string_view bytes)
{
    // Eight bytes at a time: the checksum runs over the whole file at every
    // rewrite in place and at a load that finds a journal.
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t h = k1 ^ (bytes.size() * k2);
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = std::rotl(h ^ (w * k2), 31) * k1;
    }
    std::uint64_t w = 0;
    // An empty view may have no data at all, which memcpy must not be given.
    if (n != 0)
        std::memcpy(&w, p, n);
    h = std::rotl(h ^ (w * k2), 31) * k1;
    return Mix(h);
}

std::string FormatSaveJournal(const SaveJournal& journal)
{
    // A line end in the name would end its line; the name is only shown.
    std::string file = journal.strFile;
    for (char& c : file) {
        if (c == '\n' || c == '\r')
            c = '?';
    }
    const std::string values[] = {file,
                                  std::to_string(journal.nDevice),
                                  std::to_string(journal.nInode),
                                  std::to_string(journal.nOldSize),
                                  Hex(journal.nOldChecksum),
                                  std::to_string(journal.nNewSize),
                                  Hex(journal.nNewChecksum),
                                  std::to_string(journal.nStarted)};
    std::string text(kHeading);
    text += '\n';
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        text += kKeys[i];
        text += '\t';
        text += values[i];
        text += '\n';
    }
    return text;
}

std::optional<SaveJournal> ParseSaveJournal(std::string_view text)
{
    const auto nextLine = [&text](std::string_view& line) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return false;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kHeading)
        return std::nullopt;
    SaveJournal journal;
    for (const std::string_view key : kKeys) {
        if (!nextLine(line) || !line.starts_with(key) || line.size() <= key.size()
            || line[key.size()] != '\t')
            return std::nullopt;
        const std::string_view value = line.substr(key.size() + 1);
        bool ok = true;
        if (key == "file")
            journal.strFile = value;
        else if (key == "device")
            ok = ParseNumber(value, journal.nDevice);
        else if (key == "inode")
            ok = ParseNumber(value, journal.nInode);
        else if (key == "old size")
            ok = ParseNumber(value, journal.nOldSize);
        else if (key == "old checksum")
            ok = ParseNumber(value, journal.nOldChecksum, 16);
        else if (key == "new size")
            ok = ParseNumber(value, journal.nNewSize);
        else if (key == "new checksum")
            ok = ParseNumber(value, journal.nNewChecksum, 16);
        else if (key == "started")
            ok = ParseNumber(value, journal.nStarted);
        if (!ok)
            return std::nullopt;
    }
    return text.empty() ? std::optional<SaveJournal>(journal) : std::nullopt;
}

SaveJournalPlace JournalPlaceBeside(const fs::path& file)
{
    fs::path copy = file;
    copy += ".bak";
    fs::path journal = copy;
    journal += ".journal";
    return {copy, journal};
}

SaveJournalPlace JournalPlaceInStateFolder(const fs::path& stateFolder, std::uint64_t nDevice,
                                           std::uint64_t nInode)
{
    const fs::path copy = stateFolder / (std::to_string(nDevice) + "-" + std::to_string(nInode) + ".bak");
    fs::path journal = copy;
    journal += ".journal";
    return {copy, journal};
}

// Saves on Windows replace the file whole and key no journal by inode: only
// one beside the file is looked for there.
std::optional<FoundSaveJournal> FindSaveJournal(const fs::path& path,
                                                [[maybe_unused]] const fs::path& stateFolder)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    std::optional<SaveJournalPlace> place;
    if (const SaveJournalPlace beside = JournalPlaceBeside(real); fs::exists(beside.journal, error))
        place = beside;
#ifndef _WIN32
    struct stat st;
    if (!place && !stateFolder.empty() && ::stat(real.c_str(), &st) == 0) {
        const SaveJournalPlace state = JournalPlaceInStateFolder(stateFolder, st.st_dev, st.st_ino);
        if (fs::exists(state.journal, error))
            place = state;
    }
#endif
    if (!place)
        return std::nullopt;
    // Read as a companion file is: only a regular file of bounded size, so
    // that nothing under the journal's name holds the reader.
    const std::optional<std::string> text = ReadCompanionFile(place->journal);
    return FoundSaveJournal{*place, ParseSaveJournal(text.value_or(std::string()))};
}

fs::path StateFolderFromEnvironment()
{
#ifdef _WIN32
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && *local && fs::path(local).is_absolute())
        return fs::path(local) / L"Zettelkram";
    return {};
#else
    // A relative base folder is to be ignored, as the base directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        return fs::path(state) / "zettelkram";
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "state" / "zettelkram";
    return {};
#endif
}
