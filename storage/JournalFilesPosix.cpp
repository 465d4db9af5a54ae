#include "JournalFilesPosix.h"

namespace storage_posix {

// The journal left for the file, beside it or in the state folder.
std::optional<JournalFiles> FindJournal(const Folder& folder, const std::string& leaf,
                                        const struct stat& target, const fs::path& stateFolder)
{
    JournalFiles beside = JournalFiles::Beside(folder, leaf);
    if (beside.JournalExists())
        return beside;
    std::optional<JournalFiles> state = JournalFiles::InState(folder, stateFolder, target, false);
    if (state && state->JournalExists())
        return state;
    return std::nullopt;
}

} // namespace storage_posix
