#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A file that cannot be replaced in one step (it has several hard links, or
// its folder takes no new names) is rewritten in place, and a crash then can
// leave it half old, half new. Before its first byte is overwritten, the save
// therefore syncs a whole copy of the old contents and, beside the copy, a
// journal saying which file is being rewritten and what its old and new
// contents are. The journal goes once the rewrite is synced; one that is
// still there at the next load means the rewrite was cut short, and the load
// puts the old contents back from the copy.
struct SaveJournal
{
    std::string strFile; // the file rewritten, UTF-8, for messages
    std::uint64_t nDevice = 0; // its device and inode when the save began
    std::uint64_t nInode = 0;
    std::uint64_t nOldSize = 0;
    std::uint64_t nOldChecksum = 0;
    std::uint64_t nNewSize = 0;
    std::uint64_t nNewChecksum = 0;
    std::int64_t nStarted = 0; // when the copy was made, seconds since 1970 (UTC)

    bool operator==(const SaveJournal&) const = default;
};

// A checksum of a file's contents; the size goes into it too. Not
// cryptographic: it tells torn contents from whole ones.
std::uint64_t ContentChecksum(std::string_view bytes);

// The journal's text: a first line naming it, then "key<TAB>value" lines.
std::string FormatSaveJournal(const SaveJournal& journal);

// nullopt for a text that is not a whole journal.
std::optional<SaveJournal> ParseSaveJournal(std::string_view text);

// Where the copy of a file rewritten in place and its journal lie.
struct SaveJournalPlace
{
    std::filesystem::path copy;
    std::filesystem::path journal; // always "<copy>.journal"
};

// Beside the file, where its folder takes new files: "<file>.bak" and
// "<file>.bak.journal".
SaveJournalPlace JournalPlaceBeside(const std::filesystem::path& file);

// In the state folder, named after the file's device and inode, so that any
// of its hard links finds them: "<device>-<inode>.bak" and its journal.
SaveJournalPlace JournalPlaceInStateFolder(const std::filesystem::path& stateFolder, std::uint64_t nDevice,
                                           std::uint64_t nInode);

// A journal left behind for the file `path` names (links followed), beside
// it or in `stateFolder` (which may be empty); nullopt when there is none.
// Only reads: the check tool reports what it finds.
struct FoundSaveJournal
{
    SaveJournalPlace place;
    std::optional<SaveJournal> journal; // nullopt when the journal cannot be read
};
std::optional<FoundSaveJournal> FindSaveJournal(const std::filesystem::path& path,
                                                const std::filesystem::path& stateFolder);

// The learner's state folder, from the environment: $XDG_STATE_HOME/zettelkram
// when that is an absolute path, else ~/.local/state/zettelkram;
// %LOCALAPPDATA%\Zettelkram on Windows. Empty when the environment names no
// home at all.
std::filesystem::path StateFolderFromEnvironment();
