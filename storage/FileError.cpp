/*
 * Turns a FileError into an English message by choosing a template and putting the path in place
 * of its %1.
 */
#include "FileError.h"

std::u16string FileErrorText(FileError error, std::u16string_view path)
{
    std::u16string_view format;
    switch (error) {
    // Returns before the replacement below, which needs a template.
    case FileError::None:
        return {};
    case FileError::NotFound:
        format = u"%1 was not found.";
        break;
    case FileError::BadPath:
        format = u"%1 contains an incorrect path.";
        break;
    case FileError::TooManyOpenFiles:
        format = u"Could not open %1 because there are too many open files.";
        break;
    case FileError::AccessDenied:
        format = u"Access to %1 was denied.";
        break;
    case FileError::HardIO:
        format = u"Encountered a hardware I/O error while accessing %1.";
        break;
    case FileError::SharingViolation:
        format = u"Encountered a sharing violation while accessing %1.";
        break;
    case FileError::LockViolation:
        format = u"Encountered a locking violation while accessing %1.";
        break;
    case FileError::Generic:
        format = u"An unknown error occurred while accessing %1.";
        break;
    case FileError::NotAFile:
        format = u"%1 is not a regular file.";
        break;
    }
    std::u16string text(format);
    // Each template must hold %1, or replace would throw on a position not found. For AccessDenied
    // and "a.dat" it is at 10, giving "Access to a.dat was denied." A "%1" within the path stays
    // as it is.
    const std::size_t at = text.find(u"%1");
    text.replace(at, 2, path);
    return text;
}
