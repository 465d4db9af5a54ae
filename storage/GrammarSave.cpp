/*
 * Gives each save failure its wording and forwards a save without a state folder to the full
 * overload, which each system implements in its own source.
 */
#include "GrammarSave.h"

std::u16string SaveFailureText(SaveFailure failure)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // SaveFailure without a text. None breaks out to the empty string below.
    switch (failure) {
    case SaveFailure::None:
        break;
    case SaveFailure::ReadOnly:
        return u"the file is read-only";
    case SaveFailure::AccessDenied:
        return u"access was denied";
    case SaveFailure::NotAFile:
        return u"it is not a regular file";
    case SaveFailure::FolderMissing:
        return u"its folder was not found";
    case SaveFailure::BadPath:
        return u"its path leads to no file";
    case SaveFailure::DiskFull:
        return u"the disk is full";
    case SaveFailure::TooLarge:
        return u"the file would be larger than the size limit allows";
    case SaveFailure::Busy:
        return u"another save in its folder did not end";
    case SaveFailure::JournalOpen:
        return u"an earlier save of it was cut short and is not put right yet";
    case SaveFailure::NoPlaceForCopy:
        return u"no copy of its old contents could be made";
    case SaveFailure::NotGrammarFile:
        return u"it no longer holds grammar entries";
    case SaveFailure::HardIO:
        return u"a hardware I/O error occurred";
    case SaveFailure::Generic:
        return u"an unknown error occurred";
    }
    return {};
}

GrammarSaveResult SaveGrammarFile(const std::filesystem::path& path, const GrammarStore& store,
                                  const SaveHooks& hooks)
{
    // Four arguments match only the overload with a state folder, so this does not call itself;
    // the empty path stands for no folder.
    return SaveGrammarFile(path, store, std::filesystem::path(), hooks);
}
