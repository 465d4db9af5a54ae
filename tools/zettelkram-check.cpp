// zettelkram-check: reads a grammar file the way the program does and reports
// lines that would misbehave in it.

#include "game/GameScreen.h"
#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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

// One finding. Line 0 stands for the file as a whole: checks against the
// files shipped beside it add theirs after the lines' own.
struct Warning
{
    std::size_t nLine;
    std::string text;
};

class Checker
{
public:
    // In line order, as the lines are read.
    std::vector<Warning> warnings;

    void Warn(std::size_t nLine, std::string text) { warnings.push_back({nLine, std::move(text)}); }

    // What one line of the file says, while it is read.
    void CheckLine(std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info)
    {
        if (info.nSemicolons < 4)
            Warn(nLine, "fewer than four \";\" (" + std::to_string(info.nSemicolons) + ")");

        const std::pair<const char*, const GrammarNumberField&> numbers[] = {
            {"number", info.num}, {"level", info.level}, {"wrong-answer count", info.incorrect}};
        for (const auto& [name, field] : numbers) {
            if (field.bPresent && !field.bNumber)
                Warn(nLine, std::string("the ") + name + " field \"" + Utf8(field.text) + "\" is not a number");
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
        const GrammarWordParts split = SplitGrammarWord(r.strGrammar);
        const std::u16string_view* parts = split.parts.data();
        if (split.nCount == 0)
            Warn(nLine, "the grammar word \"" + Utf8(r.strGrammar) + "\" has no part besides commas");
        bool bAllOccur = true;
        for (int i = 0; i < split.nCount; ++i) {
            const std::u16string_view part = parts[i];
            if (r.strExample.find(part) == std::u16string::npos) {
                Warn(nLine, "\"" + Utf8(part) + "\" does not occur in the example sentence");
                bAllOccur = false;
            }
        }
        // The game blanks the first part everywhere before it looks for the
        // second, which must then still be there (unless both are the same).
        if (bAllOccur && split.nCount == 2 && parts[0] != parts[1]
            && WithoutPart(r.strExample, parts[0]).find(parts[1]) == std::u16string::npos)
            Warn(nLine, "\"" + Utf8(parts[1]) + "\" is no longer in the sentence once \"" + Utf8(parts[0])
                         + "\" is blanked");
    }

    // A word an earlier line already has. The words live in one buffer and
    // an open-addressing table of line numbers: no allocation per entry.
    void CheckRepeatedWord(std::size_t nLine, std::u16string_view word)
    {
        if (2 * m_starts.size() >= m_slots.size())
            Grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = m_hash(word) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t nEarlier = m_slots[slot];
            if (nEarlier == 0) {
                m_slots[slot] = static_cast<std::uint32_t>(nLine);
                break;
            }
            if (Word(nEarlier) == word) {
                Warn(nLine, "the grammar word \"" + Utf8(word) + "\" is already on line " + std::to_string(nEarlier));
                break;
            }
        }
        m_starts.push_back(static_cast<std::uint32_t>(m_words.size()));
        m_words += word;
    }

private:
    // The word of line n (1-based); every line read so far has one.
    std::u16string_view Word(std::size_t nLine) const
    {
        const std::size_t start = m_starts[nLine - 1];
        const std::size_t end = nLine < m_starts.size() ? m_starts[nLine] : m_words.size();
        return std::u16string_view(m_words).substr(start, end - start);
    }

    void Grow()
    {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(std::size_t{1} << 14, m_slots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t nLine : m_slots) {
            if (nLine == 0)
                continue;
            std::size_t slot = m_hash(Word(nLine)) & mask;
            while (slots[slot] != 0)
                slot = (slot + 1) & mask;
            slots[slot] = nLine;
        }
        m_slots.swap(slots);
    }

    std::u16string m_words;
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_slots; // line numbers, 0 when free
    // FNV-1a over the units: words are a few units long.
    static std::size_t m_hash(std::u16string_view word)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (char16_t c : word)
            h = (h ^ c) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

void AppendDumpLine(std::string& out, const GrammarRecord& r)
{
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
}

// What the check found in the whole file.
struct Summary
{
    std::size_t nEntries = 0;
    std::size_t levels[3] = {0, 0, 0}; // level 1, level 2, any other
    std::vector<Warning> warnings;
};

// Reads the file line by line with the program's own reading rules (the file
// is never held in memory as a whole) and checks every line. `dump`, when
// given, receives the dump text in pieces, the trailer record's line last.
FileError CheckGrammarFile(const std::filesystem::path& path, Summary& summary,
                           const std::function<void(std::string_view)>& dump)
{
    Checker checker;
    std::string text;
    GrammarRecord trailer;
    const FileError error = ReadGrammarFileLines(
        path,
        [&](std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info) {
            checker.CheckLine(nLine, r, info);
            checker.CheckRepeatedWord(nLine, r.strGrammar);
            ++summary.nEntries;
            ++summary.levels[r.nLevel == 1 ? 0 : r.nLevel == 2 ? 1 : 2];
            if (dump) {
                AppendDumpLine(text, r);
                if (text.size() > (1u << 16)) {
                    dump(text);
                    text.clear();
                }
            }
        },
        &trailer);
    if (error != FileError::None)
        return error;
    if (dump) {
        AppendDumpLine(text, trailer);
        dump(text);
    }
    summary.warnings = std::move(checker.warnings);
    return FileError::None;
}

std::string ReportText(std::string_view pathText, const Summary& summary)
{
    std::string text = std::string(pathText) + ": " + std::to_string(summary.nEntries) + " entries (level 1: "
        + std::to_string(summary.levels[0]) + ", level 2: " + std::to_string(summary.levels[1])
        + ", other: " + std::to_string(summary.levels[2]) + ")\n";
    for (const Warning& warning : summary.warnings) {
        text += "warning: ";
        if (warning.nLine != 0)
            text += "line " + std::to_string(warning.nLine) + ": ";
        text += warning.text + "\n";
    }
    if (const std::size_t n = summary.warnings.size(); n != 0)
        text += std::to_string(n) + (n == 1 ? " warning\n" : " warnings\n");
    return text;
}

// The tool's arguments and output: the file's name as given, and UTF-8 text
// on the standard streams.
int Run(const std::string& pathText, bool bDump)
{
    const auto write = [](FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); };
    std::function<void(std::string_view)> dump;
    if (bDump)
        dump = [&](std::string_view text) { write(stdout, text); };
    Summary summary;
    const FileError error = CheckGrammarFile(pathText, summary, dump);
    if (error != FileError::None) {
        const auto pathUnits = Utf8ToUtf16(pathText).value_or(std::u16string(pathText.begin(), pathText.end()));
        write(stderr, "zettelkram-check: " + Utf8(FileErrorText(error, pathUnits)) + "\n");
        return 2;
    }
    std::fflush(stdout);
    write(bDump ? stderr : stdout, ReportText(pathText, summary));
    return summary.warnings.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && !args[0].starts_with("-"))
        return Run(std::string(args[0]), false);
    if (args.size() == 2 && args[0] == "--dump")
        return Run(std::string(args[1]), true);
    std::fputs("zettelkram-check: expected a grammar file name\n\n", stderr);
    std::fputs(kUsage, stderr);
    return 64;
}
