// make-grammar-file: builds the grammar file the program ships from readable
// UTF-8 sources.
//
//   make-grammar-file [--meanings MEANINGS] [--translations TRANSLATIONS] OUT LEVEL:SOURCE...
//
// Each SOURCE holds one entry per line, "grammar word<TAB>example sentence",
// optionally followed by "<TAB>meaning" and then "<TAB>translation" of the
// sentence; blank lines and lines starting with '#' are skipped. Entries are
// numbered 1, 2, 3, ... in the order given, take the LEVEL (1 or 2) of their
// source and a wrong-answer count of 0. OUT is written the way the program
// saves it. MEANINGS, when given, receives "grammar word<TAB>meaning" in UTF-8
// for every entry that has a meaning; TRANSLATIONS "grammar word<TAB>example
// sentence<TAB>translation" for every entry that has a translation.

#include "CommandLine.h"
#include "storage/FileSizeSignal.h"
#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns readable UTF-8 lists into one grammar file, plus optional TAB-separated lists of meanings
// and translations. Each source line is split at its TABs, converted to UTF-16, checked and added
// to a store, while the two side lists grow as UTF-8 text next to it. Output begins only after
// every source has passed, so a bad line ends the run with existing files untouched. Errors in the
// data or in file access are reported through one helper with exit status 1, errors in the
// arguments through another with status 2 and the usage text.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "make-grammar-file: %s\n", message.c_str());
    return 1;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out while the result can still be tested; left to the
    // destructor, a full disk would go unnoticed.
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
}

bool IsBadField(std::u16string_view field)
{
    // The empty test must come first, because front() and back() need at least one unit. ";" is
    // refused here because it separates the fields of the grammar file.
    return field.empty() || field.find_first_of(u";\r\n\t") != std::u16string_view::npos
        || field.front() == u' ' || field.back() == u' ';
}

// A meaning or a translation: one line of text, no TAB.
bool IsBadMeaning(std::u16string_view meaning)
{
    // Unlike IsBadField this lets ";" through, since these texts go only to TAB-separated files.
    return meaning.empty() || meaning.find_first_of(u"\r\n\t") != std::u16string_view::npos
        || meaning.front() == u' ' || meaning.back() == u' ';
}

// The level of a LEVEL:SOURCE argument: 1 or 2, else 0.
int LevelOf(std::string_view text)
{
    // Only the exact one-character texts match: "01" or "1 " gives 0.
    return text == "1" ? 1 : text == "2" ? 2 : 0;
}

constexpr int kUsage = 2;

int Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "make-grammar-file: %s\n"
                 "usage: make-grammar-file [--meanings MEANINGS] [--translations TRANSLATIONS] OUT "
                 "LEVEL:SOURCE...\n",
                 message.c_str());
    return kUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the writes, so that passing a file size limit makes a write fail and be
    // reported instead of ending the process.
    IgnoreFileSizeSignal();
    const CommandLine args(argc, argv);
    int first = 1;
    std::string meaningsPath;
    std::string translationsPath;
    // Options come in either order, and a repeated one overrides the earlier. With "--meanings
    // m.tsv out.dat 1:a.txt" Count() is 5 and first moves from 1 to 3, leaving the two arguments
    // required below.
    while (args.Count() > first + 1
           && (args.Text(first) == "--meanings" || args.Text(first) == "--translations")) {
        (args.Text(first) == "--meanings" ? meaningsPath : translationsPath) = args.Text(first + 1);
        first += 2;
    }
    if (args.Count() - first < 2)
        return Usage("expected OUT and at least one LEVEL:SOURCE");
    const std::string outPath = args.Text(first);

    GrammarStore store;
    std::string meanings =
        "# Grammar word<TAB>meaning, UTF-8, one entry per line. Add lines for your own entries.\n";
    std::string translations =
        "# Grammar word<TAB>example sentence<TAB>English translation, UTF-8, one entry per line.\n"
        "# A translation is shown while the entry's example is exactly this sentence.\n";
    for (int a = first + 1; a < args.Count(); ++a) {
        const std::string& arg = args.Text(a);
        // Only the first colon splits, so "1:C:\a.txt" gives level 1 and the path "C:\a.txt".
        const std::size_t colon = arg.find(':');
        if (colon == std::string::npos || colon == 0)
            return Usage("expected LEVEL:SOURCE, got " + arg);
        const int nLevel = LevelOf(std::string_view(arg).substr(0, colon));
        if (nLevel == 0)
            return Usage("the level must be 1 or 2, got " + arg.substr(0, colon));
        const std::string source = arg.substr(colon + 1);
        std::ifstream in(PathFromText(source), std::ios::binary);
        if (!in)
            return Fail("cannot read " + source);
        std::string line;
        // Skipped lines count too, so the number in an error message is the line's real place in
        // the source.
        for (std::size_t nLine = 1; std::getline(in, line); ++nLine) {
            // The stream is binary, so the CR of a CR LF ending is still there; it goes first, or
            // a blank line would not look empty.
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
            // The store spans all sources, so numbering runs on from one to the next, and skipped
            // lines use up no number.
            record.nNum = static_cast<std::int32_t>(store.size() + 1);
            record.strGrammar = units->substr(0, tab);
            record.strExample = units->substr(tab + 1);
            std::u16string meaning;
            // For "A TAB B TAB C TAB D" the example starts as "B TAB C TAB D"; the tail is copied
            // out before resize() cuts the example to "B", and the same step then splits "C" from
            // "D".
            if (const std::size_t second = record.strExample.find(u'\t'); second != std::u16string::npos) {
                meaning = record.strExample.substr(second + 1);
                record.strExample.resize(second);
                std::u16string translation;
                if (const std::size_t third = meaning.find(u'\t'); third != std::u16string::npos) {
                    translation = meaning.substr(third + 1);
                    meaning.resize(third);
                    // A further TAB on the line stays inside the translation and is refused here.
                    if (IsBadMeaning(translation))
                        return Fail(where
                                    + "the translation is empty, has blanks at its ends, or holds a TAB or a "
                                      "line break");
                    translations += Utf16ToUtf8(record.strGrammar) + '\t' + Utf16ToUtf8(record.strExample)
                        + '\t' + Utf16ToUtf8(translation) + '\n';
                }
                if (IsBadMeaning(meaning))
                    return Fail(
                        where
                        + "the meaning is empty, has blanks at its ends, or holds a TAB or a line break");
                meanings += Utf16ToUtf8(record.strGrammar) + '\t' + Utf16ToUtf8(meaning) + '\n';
            }
            record.nLevel = nLevel;
            if (IsBadField(record.strGrammar) || IsBadField(record.strExample))
                return Fail(
                    where
                    + "a field is empty, has blanks at its ends, or holds \";\", a TAB or a line break");
            store.push_back(std::move(record));
        }
    }
    if (store.empty())
        return Fail("no entries");
    // Repeats the last record, number included: 3 entries give 4 records. This waits until the
    // loop is done, as the numbers come from the store's size, and follows the empty test because
    // back() needs an element.
    store.push_back(store.back());

    const std::string bytes = SerializeGrammar(store);
    if (!WriteFile(PathFromText(outPath), bytes))
        return Fail("cannot write " + outPath);
    // When asked for, the file is written even if no entry has a meaning; it then holds just the
    // "#" line.
    if (!meaningsPath.empty() && !WriteFile(PathFromText(meaningsPath), meanings))
        return Fail("cannot write " + meaningsPath);
    if (!translationsPath.empty() && !WriteFile(PathFromText(translationsPath), translations))
        return Fail("cannot write " + translationsPath);
    return 0;
}
