#pragma once

#include "GrammarSave.h"

#include <filesystem>
#include <string_view>

// The first copy of a file the learner will own (the grammar file made from
// the shipped one): made once, never over a file another start made meanwhile.

enum class CreateFileResult
{
    Created,
    Exists, // a file of that name is there (made meanwhile, perhaps): it stays
    Failed,
};

// Makes the new file `path` with `bytes`, never replacing a file of that
// name and never leaving part of it under that name: under the save's folder
// lock, the bytes go to an unnamed file, or to the save's temporary name where
// the system has no unnamed files, are synced, and then take the name. What a
// cut-short earlier call left under the temporary name is removed first.
// Each system's is in a source of its own (FirstCopyPosix.cpp,
// FirstCopyWin32.cpp).
CreateFileResult CreateFileOnce(const std::filesystem::path& path, std::string_view bytes,
                                const SaveHooks& hooks = {});
