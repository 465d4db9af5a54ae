/*
 * Opens a grammar file and lets the parser pull its bytes through a callback, either into a store
 * or line by line for an observer. A failed open returns its own cause before any parsing; a parse
 * that returns false becomes HardIO.
 */
#include "GrammarLoad.h"

#include "InputFile.h"

FileError LoadGrammarFile(const std::filesystem::path& path, GrammarStore& store,
                          const GrammarLineObserver& observer, GrammarFileKind* pKind)
{
    InputFile file;
    if (const FileError error = file.Open(path); error != FileError::None)
        return error;
    // Captures `file` by reference, so the callback is valid only until this function returns.
    const auto read = [&file](char* data, std::size_t size, std::size_t& got) {
        return file.Read(data, size, got);
    };
    return ParseGrammarFrom(file.SizeHint(), read, store, observer, pKind) ? FileError::None
                                                                           : FileError::HardIO;
}

FileError ReadGrammarFileLines(const std::filesystem::path& path, const GrammarLineObserver& observer,
                               GrammarRecord* pTrailer, GrammarReadReport* pReport)
{
    InputFile file;
    if (const FileError error = file.Open(path); error != FileError::None)
        return error;
    const auto read = [&file](char* data, std::size_t size, std::size_t& got) {
        return file.Read(data, size, got);
    };
    return ParseGrammarLinesFrom(read, observer, pTrailer, pReport) ? FileError::None : FileError::HardIO;
}
