// make-grammar-file: builds the grammar file the program ships from readable
// UTF-8 sources.
//
//   make-grammar-file OUT LEVEL:SOURCE...
//
// Each SOURCE holds one entry per line, "grammar word<TAB>example sentence";
// blank lines and lines starting with '#' are skipped. Entries are numbered
// 1, 2, 3, ... in the order given, take the LEVEL of their source and a
// wrong-answer count of 0. OUT is written the way the program saves it.

#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "make-grammar-file: %s\n", message.c_str());
    return 1;
}

bool IsBadField(std::u16string_view field)
{
    return field.empty() || field.find_first_of(u";\r\n\t") != std::u16string_view::npos
        || field.front() == u' ' || field.back() == u' ';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Fail("usage: make-grammar-file OUT LEVEL:SOURCE...");

    GrammarStore store;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        const std::size_t colon = arg.find(':');
        if (colon == std::string::npos || colon == 0)
            return Fail("expected LEVEL:SOURCE, got " + arg);
        const int nLevel = std::stoi(arg.substr(0, colon));
        const std::string source = arg.substr(colon + 1);
        std::ifstream in(source, std::ios::binary);
        if (!in)
            return Fail("cannot read " + source);
        std::string line;
        for (std::size_t nLine = 1; std::getline(in, line); ++nLine) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line.front() == '#')
                continue;
            const std::string where = source + ":" + std::to_string(nLine) + ": ";
            const auto units = Utf8ToUtf16(line);
            if (!units)
                return Fail(where + "not valid UTF-8");
            const std::size_t tab = units->find(u'\t');
            if (tab == std::u16string::npos)
                return Fail(where + "expected \"word<TAB>sentence\"");
            GrammarRecord record;
            record.nNum = static_cast<std::int32_t>(store.size() + 1);
            record.strGrammar = units->substr(0, tab);
            record.strExample = units->substr(tab + 1);
            record.nLevel = nLevel;
            if (IsBadField(record.strGrammar) || IsBadField(record.strExample))
                return Fail(where + "a field is empty, has blanks at its ends, or holds \";\", a TAB or a line break");
            store.push_back(std::move(record));
        }
    }
    if (store.empty())
        return Fail("no entries");
    store.push_back(store.back());

    const std::string bytes = SerializeGrammar(store);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        return Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
