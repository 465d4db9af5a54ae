// Loads a grammar file as the program does at start-up and exits, for
// whole-process timings of the load:
//   load-grammar FILE         the load into a store
//   load-grammar --raw FILE   reading the same bytes and nothing more (the baseline)
// Prints the number of store elements (or bytes), so that nothing is skipped.

#include "storage/GrammarLoad.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    const bool bRaw = argc == 3 && std::string_view(argv[1]) == "--raw";
    if (argc != 2 && !bRaw) {
        std::fputs("usage: load-grammar [--raw] FILE\n", stderr);
        return 64;
    }
    if (bRaw) {
        std::ifstream in(argv[2], std::ios::binary);
        std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(argv[2])), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::printf("%zu\n", static_cast<std::size_t>(in.gcount()));
        return in ? 0 : 1;
    }
    GrammarStore store;
    if (LoadGrammarFile(argv[1], store) != FileError::None)
        return 1;
    std::printf("%zu\n", store.size());
    return 0;
}
