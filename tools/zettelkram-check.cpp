// zettelkram-check: reads a grammar file the way the program does and reports
// lines that would misbehave in it.

#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"

#include <cstdio>
#include <cstdlib>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <string>
#include <string_view>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: zettelkram-check FILE\n"
    "       zettelkram-check --dump FILE\n"
    "\n"
    "Reads a Zettelkram grammar file (JLPTGrammar.dat) as the program does, prints the\n"
    "number of entries and the count per level, then one warning per problem with its\n"
    "line number.\n"
    "\n"
    "  --dump   print every record read (the trailer record included) on standard\n"
    "           output, one per line, fields separated by TAB, as UTF-8; the report\n"
    "           goes to standard error\n"
    "  --help   show this text\n"
    "\n"
    "Exit status: 0 clean, 1 warnings, 2 the file could not be opened, 64 usage error.\n";

std::string_view EscapeLone(char16_t c, char (&buffer)[8])
{
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
    return {buffer, 6};
}

// Escapes the field separators of the dump and lone surrogates.
void AppendDumpText(std::string& out, std::u16string_view text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char* escape = nullptr;
        if (i < text.size()) {
            switch (text[i]) {
            case u'\\': escape = "\\\\"; break;
            case u'\t': escape = "\\t"; break;
            case u'\r': escape = "\\r"; break;
            case u'\n': escape = "\\n"; break;
            default: continue;
            }
        }
        out += Utf16ToUtf8(text.substr(from, i - from), EscapeLone);
        if (escape)
            out += escape;
        from = i + 1;
    }
}

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

bool IsWholeNumber(std::u16string_view field)
{
    std::size_t i = 0;
    const auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < field.size() && space(field[i]))
        ++i;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-'))
        ++i;
    const std::size_t digits = i;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9')
        ++i;
    if (i == digits)
        return false;
    while (i < field.size() && space(field[i]))
        ++i;
    return i == field.size();
}

// The parts of a two-part word ("につけ,につけ") that the game blanks: the
// first two runs of characters other than the comma.
std::vector<std::u16string_view> BlankedParts(std::u16string_view word)
{
    if (word.find(u',') == std::u16string_view::npos)
        return {word};
    std::vector<std::u16string_view> parts;
    std::size_t i = 0;
    while (parts.size() < 2 && i < word.size()) {
        while (i < word.size() && word[i] == u',')
            ++i;
        const std::size_t start = i;
        while (i < word.size() && word[i] != u',')
            ++i;
        if (i > start)
            parts.push_back(word.substr(start, i - start));
    }
    return parts;
}

// The sentence with every occurrence of `part` taken out, left to right.
std::u16string WithoutPart(std::u16string_view sentence, std::u16string_view part)
{
    std::u16string out;
    for (std::size_t from = 0;;) {
        const std::size_t at = sentence.find(part, from);
        out += sentence.substr(from, at - from);
        if (at == std::u16string_view::npos)
            return out;
        out += u'\0';
        from = at + part.size();
    }
}

struct Checker
{
    std::vector<std::pair<std::size_t, std::string>> warnings;

    void Warn(std::size_t nLine, std::string text) { warnings.emplace_back(nLine, std::move(text)); }

    // What one line of the file says, while it is read.
    void CheckLine(std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info)
    {
        if (info.nSemicolons < 4)
            Warn(nLine, "fewer than four \";\" (" + std::to_string(info.nSemicolons) + ")");

        // Fields 0, 3 and 4 hold numbers; field 4 runs to the next ";" or the line end.
        std::u16string_view rest = info.line;
        if (!rest.empty() && rest.back() == u'\r')
            rest.remove_suffix(1);
        static constexpr const char* kNumberNames[5] = {"number", nullptr, nullptr, "level", "wrong-answer count"};
        for (int i = 0; i < 5; ++i) {
            const std::size_t p = rest.find(u';');
            const std::u16string_view field = rest.substr(0, p);
            if (kNumberNames[i] && (p != std::u16string_view::npos || i > 0 || !rest.empty())
                && !IsWholeNumber(field))
                Warn(nLine, std::string("the ") + kNumberNames[i] + " field \"" + Utf8(field) + "\" is not a number");
            if (p == std::u16string_view::npos)
                break;
            rest.remove_prefix(p + 1);
        }

        if (r.nNum != static_cast<long long>(nLine))
            Warn(nLine, "number " + std::to_string(r.nNum) + " differs from the line number "
                         + std::to_string(nLine) + " (the list finds entries by number)");
        if (r.nLevel != 1 && r.nLevel != 2)
            Warn(nLine, "level " + std::to_string(r.nLevel) + " is neither 1 nor 2");

        if (r.strGrammar.empty()) {
            Warn(nLine, "the grammar word is empty");
            return;
        }
        const auto parts = BlankedParts(r.strGrammar);
        if (parts.empty())
            Warn(nLine, "the grammar word \"" + Utf8(r.strGrammar) + "\" has no part besides commas");
        bool bAllOccur = true;
        for (std::u16string_view part : parts) {
            if (r.strExample.find(part) == std::u16string::npos) {
                Warn(nLine, "\"" + Utf8(part) + "\" does not occur in the example sentence");
                bAllOccur = false;
            }
        }
        // The game blanks the first part everywhere before it looks for the
        // second, which must then still be there (unless both are the same).
        if (bAllOccur && parts.size() == 2 && parts[0] != parts[1]
            && WithoutPart(r.strExample, parts[0]).find(parts[1]) == std::u16string::npos)
            Warn(nLine, "\"" + Utf8(parts[1]) + "\" is no longer in the sentence once \"" + Utf8(parts[0])
                         + "\" is blanked");
    }

    // Words an earlier entry already has; entry i stands on line i + 1.
    void CheckDuplicates(const GrammarStore& store)
    {
        // Open addressing over entry indices: no allocation per entry.
        const std::size_t n = EntryCount(store);
        std::size_t capacity = 16;
        while (capacity < 2 * n)
            capacity *= 2;
        std::vector<std::uint32_t> slots(capacity, 0); // entry index + 1, 0 when free
        const std::hash<std::u16string_view> hash;
        for (std::size_t i = 0; i < n; ++i) {
            const std::u16string_view word = store[i].strGrammar;
            for (std::size_t slot = hash(word) & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
                if (slots[slot] == 0) {
                    slots[slot] = static_cast<std::uint32_t>(i + 1);
                    break;
                }
                if (store[slots[slot] - 1].strGrammar == word) {
                    Warn(i + 1, "the grammar word \"" + Utf8(word) + "\" is already on line "
                                 + std::to_string(slots[slot]));
                    break;
                }
            }
        }
        std::stable_sort(warnings.begin(), warnings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
};

int Run(const std::string& path, bool bDump)
{
    Checker checker;
    GrammarStore& store = *new GrammarStore; // freed with the process, see Exit()
    const FileError error = LoadGrammarFile(
        path, store, [&](std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info) {
            checker.CheckLine(nLine, r, info);
        });
    if (error != FileError::None) {
        const auto pathUnits = Utf8ToUtf16(path).value_or(std::u16string(path.begin(), path.end()));
        std::fprintf(stderr, "zettelkram-check: %s\n", Utf8(FileErrorText(error, pathUnits)).c_str());
        return 2;
    }

    checker.CheckDuplicates(store);
    FILE* report = bDump ? stderr : stdout;
    if (bDump) {
        std::string out;
        for (const GrammarRecord& r : store) {
            out += std::to_string(r.nNum);
            out += '\t';
            AppendDumpText(out, r.strGrammar);
            out += '\t';
            AppendDumpText(out, r.strExample);
            out += '\t';
            out += std::to_string(r.nLevel);
            out += '\t';
            out += std::to_string(r.nIncorrect);
            out += '\n';
            if (out.size() > (1u << 16)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

    std::size_t levels[3] = {0, 0, 0};
    for (std::size_t i = 0; i < EntryCount(store); ++i)
        ++levels[store[i].nLevel == 1 ? 0 : store[i].nLevel == 2 ? 1 : 2];
    std::fprintf(report, "%s: %zu entries (level 1: %zu, level 2: %zu, other: %zu)\n", path.c_str(),
                 EntryCount(store), levels[0], levels[1], levels[2]);
    for (const auto& [nLine, text] : checker.warnings)
        std::fprintf(report, "warning: line %zu: %s\n", nLine, text.c_str());
    if (!checker.warnings.empty())
        std::fprintf(report, "%zu warning%s\n", checker.warnings.size(),
                     checker.warnings.size() == 1 ? "" : "s");
    return checker.warnings.empty() ? 0 : 1;
}

[[noreturn]] void Exit(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef M_TOP_PAD
    // The whole file and its store are in memory at once: grow the heap in
    // large steps instead of one system call per 128 KiB.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The store is freed by the end of the process, not entry by entry.
    if (args.size() == 1 && !args[0].starts_with("-"))
        Exit(Run(std::string(args[0]), false));
    if (args.size() == 2 && args[0] == "--dump")
        Exit(Run(std::string(args[1]), true));
    std::fputs("zettelkram-check: expected a grammar file name\n\n", stderr);
    std::fputs(kUsage, stderr);
    return 64;
}
