#pragma once

#include "GrammarSave.h"

#include <filesystem>
#include <string_view>

// A file the program keeps for itself in its state folder (the schedule's
// snapshot): written as the grammar file is saved, whole or not at all. The
// bytes go to the save's temporary name in the file's folder under its lock,
// are synced, and then take the name in one step; a full disk or a size
// limit fails the write (the limit's signal held back) and leaves the file
// that was there. Returns why the file does not hold the bytes, if it does
// not. Each system's is in a source of its own (StateFilePosix.cpp,
// StateFileWin32.cpp).
GrammarSaveResult WriteStateFile(const std::filesystem::path& path, std::string_view bytes,
                                 const SaveHooks& hooks = {});
