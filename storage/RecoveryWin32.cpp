#include "GrammarLoad.h"

// Saves on Windows leave no journal: the load has nothing to put right.
GrammarLoadResult LoadGrammarFileRecovering(const std::filesystem::path& path, const std::filesystem::path&,
                                            GrammarStore& store, const SaveHooks&)
{
    GrammarLoadResult result;
    result.error = LoadGrammarFile(path, store, {}, &result.kind);
    return result;
}
