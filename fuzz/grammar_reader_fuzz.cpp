// Any bytes must load without a crash, and what the program saves from the
// store must load into the same store again.

#include "grammar/GrammarFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const GrammarStore store = ParseGrammarBytes(bytes);
    if (store.empty() || store.back() != store[store.size() - (store.size() > 1 ? 2 : 1)])
        std::abort();
    const GrammarStore again = ParseGrammarBytes(SerializeGrammar(store));
    if (again != store)
        std::abort();
    return 0;
}
