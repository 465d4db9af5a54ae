// Writes a large grammar file of realistic lines for whole-process timings:
//   make-sample-grammar OUT [ENTRIES]   (default 100000)

#include "SampleGrammar.h"
#include "storage/GrammarSave.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: make-sample-grammar OUT [ENTRIES]\n", stderr);
        return 64;
    }
    const std::size_t n = argc > 2 ? std::stoul(argv[2]) : 100000;
    return SaveGrammarFile(argv[1], SampleGrammarStore(n)) ? 0 : 1;
}
