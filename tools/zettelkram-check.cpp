// zettelkram-check: reads a grammar file the way the program does and reports
// lines that would misbehave in it.

#include "CommandLine.h"
#include "QuestionReport.h"
#include "FitReport.h"
#include "ScheduleReport.h"
#include "StudyCompanionCheck.h"
#include "grammar/CompanionCheck.h"
#include "grammar/CompanionNames.h"
#include "grammar/CompanionFile.h"
#include "storage/FileSizeSignal.h"
#include "grammar/GrammarFile.h"
#include "grammar/GrammarMerge.h"
#include "grammar/Renames.h"
#include "grammar/ShippedHistory.h"
#include "grammar/Utf8.h"
#include "grammar/WordHash.h"
#include "quiz/GameScreen.h"
#include "review/ReviewLog.h"
#include "storage/GrammarLoad.h"
#include "storage/SaveJournal.h"
#include "review/UtcTime.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int kOutputFailed = 74;

constexpr const char* kUsage =
    "Usage: zettelkram-check [--dump] [--groups FILE] [--meanings FILE] [--translations FILE] GRAMMAR-FILE\n"
    "       zettelkram-check --merge-preview [--base FILE] SHIPPED LEARNERS\n"
    "       zettelkram-check --schedule [--at TIME] [--reviews FILE] [--retention PERCENT]\n"
    "                        [--day-start HOUR] [--time-zone ZONE] GRAMMAR-FILE\n"
    "       zettelkram-check --questions N [--review] [--level 0|1|2] [--seed S]\n"
    "                        [--groups FILE] GRAMMAR-FILE\n"
    "       zettelkram-check --fit [--at TIME] [--reviews FILE] [--day-start HOUR]\n"
    "                        [--time-zone ZONE] GRAMMAR-FILE\n"
    "\n"
    "Reads a Zettelkram grammar file (JLPTGrammar.dat) as the program does, prints the\n"
    "number of entries and the count per level, then one warning per problem with its\n"
    "line number. The confusable groups (confusable.tsv), the meanings (meanings.tsv),\n"
    "the translations (translations.tsv) and the pattern window's sentences\n"
    "(sentences.tsv), readings (readings.tsv) and neighbours (neighbours.tsv) in the\n"
    "grammar file's folder are checked too when they are there, and so is the review\n"
    "log named after the grammar file (JLPTGrammar.reviews.tsv), line by line\n"
    "whatever its size:\n"
    "lines the program skips, and words that name no entry of the grammar file (in\n"
    "the review log: not even through the shipped renames; and answers dated after\n"
    "now, which the schedule leaves out until then).\n"
    "A file that is not UTF-16 or holds no entry, text the program never reads, and\n"
    "the journal of a save that was cut short (which the program puts right at its\n"
    "next start) are warnings too. The check only reads.\n"
    "\n"
    "  --dump            print every record read (the trailer record included) on\n"
    "                    standard output, one per line, fields separated by TAB, as\n"
    "                    UTF-8; the report goes to standard error\n"
    "  --groups FILE     check FILE as the confusable groups instead\n"
    "  --meanings FILE   check FILE as the meanings instead\n"
    "  --translations FILE  check FILE as the translations of the examples\n"
    "                    (translations.tsv) instead\n"
    "  --merge-preview   print what merging the grammar file SHIPPED into the\n"
    "                    learner's copy LEARNERS would do, as TAB-separated lines\n"
    "                    (action word field old new; actions add, update, rename,\n"
    "                    merge, keep-edited), and write nothing; exit status 0 when\n"
    "                    nothing would change, 1 when something would. The base is\n"
    "                    the hidden .<name>.base<ext> beside LEARNERS (or in the\n"
    "                    state folder), else history.tsv beside SHIPPED; the\n"
    "                    renames are renames.tsv beside SHIPPED; when renames.tsv\n"
    "                    or history.tsv is there but cannot be read (over 4 MiB,\n"
    "                    say), nothing is merged: exit status 2\n"
    "  --base FILE       with --merge-preview: compare against FILE as the base\n"
    "  --schedule        print the review schedule of every entry, replayed from the\n"
    "                    review log named after the grammar file (JLPTGrammar.dat:\n"
    "                    JLPTGrammar.reviews.tsv), as TAB-separated lines: word,\n"
    "                    reviews, lapses, state, stability, difficulty,\n"
    "                    retrievability, last (in UTC as YYYY-MM-DDTHH:MM:SSZ),\n"
    "                    due (the learner's day, YYYY-MM-DD); an entry never\n"
    "                    answered is new, with empty figures; a missing log makes\n"
    "                    every entry new. The retention and the hour a day starts\n"
    "                    are the program's settings, days are counted in the\n"
    "                    system's time zone, and answers dated after the moment\n"
    "                    of reading are left out and named on standard error\n"
    "  --fit             fit FSRS-6's parameters to the review log on the learner's\n"
    "                    days, as the program's Study > Fit the Schedule to My\n"
    "                    Answers does, and print TAB-separated lines: status\n"
    "                    (fitted, too-few-answers, not-better, ...), answers,\n"
    "                    items (answers on a later day, which the fit predicts),\n"
    "                    loss-before and loss-after (the log loss of the default\n"
    "                    and of the fitted parameters) and parameters (the 21\n"
    "                    fitted values, comma-separated); exit status 0 when a\n"
    "                    fit was found, 1 when none is better or too few answers\n"
    "  --at TIME         with --schedule or --fit: read the log at TIME instead of now\n"
    "  --reviews FILE    with --schedule or --fit: read FILE instead of the grammar\n"
    "                    file's log\n"
    "  --retention P     with --schedule: recall P% (70-97) instead of the setting\n"
    "  --day-start H     with --schedule or --fit: days start at hour H (0-23) instead of\n"
    "                    the setting\n"
    "  --time-zone ZONE  with --schedule or --fit: count days in ZONE: UTC, an offset\n"
    "                    (+09:00), or a zone the system knows (Asia/Tokyo on Linux,\n"
    "                    Tokyo Standard Time on Windows)\n"
    "  --questions N     print N questions exactly as the game draws them from the\n"
    "                    grammar file and the confusable groups beside it (or\n"
    "                    --groups FILE), playing games from Game Start with every\n"
    "                    answer right, as TAB-separated lines: level, sentence (with\n"
    "                    its blanks), choice1 to choice4 (as the buttons show them)\n"
    "                    and right (the right button, 1 to 4); exit status 2 when\n"
    "                    the level has fewer than 3 entries\n"
    "  --review          with --questions: the questions as reviews ask them: every\n"
    "                    pattern of the level once a review, each review with the\n"
    "                    next of its sentences (the grammar file's own, then those of\n"
    "                    sentences.tsv beside it); a last column, asked, names the\n"
    "                    sentence: own, or its key in the review log\n"
    "  --level L         with --questions: 0 both levels (the default), 1 or 2\n"
    "  --seed S          with --questions: the game's random sequence seeded with S\n"
    "                    (the same S repeats on the same C library; default 1)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 clean, 1 warnings, 2 a file could not be read, 64 usage error, 74 the\n"
    "output could not be written in full (a full disk, a size limit).\n";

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
            case u'\\':
                escape = "\\\\";
                break;
            case u'\t':
                escape = "\\t";
                break;
            case u'\r':
                escape = "\\r";
                break;
            case u'\n':
                escape = "\\n";
                break;
            default:
                continue;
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

// One finding, on a line of the grammar file or of a companion file; line 0
// stands for the file as a whole. The companion files' come after the grammar
// file's own.
struct Warning
{
    std::size_t nLine;
    std::string text;
    std::string file = {}; // the companion file as the report names it; empty for the grammar file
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
                Warn(nLine,
                     std::string("the ") + name + " field \"" + Utf8(field.text) + "\" is not a number");
        }

        if (r.nNum != static_cast<long long>(nLine))
            Warn(nLine,
                 "number " + std::to_string(r.nNum) + " differs from the line number " + std::to_string(nLine)
                     + " (the list finds entries by number)");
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
            Warn(nLine,
                 "\"" + Utf8(parts[1]) + "\" is no longer in the sentence once \"" + Utf8(parts[0])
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
                Warn(nLine,
                     "the grammar word \"" + Utf8(word) + "\" is already on line "
                         + std::to_string(nEarlier));
                break;
            }
        }
        m_starts.push_back(static_cast<std::uint32_t>(m_words.size()));
        m_words += word;
    }

    // Whether some line read so far has this grammar word.
    bool HasWord(std::u16string_view word) const
    {
        if (m_slots.empty())
            return false;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = m_hash(word) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            if (Word(m_slots[slot]) == word)
                return true;
        }
        return false;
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

// A file of the grammar file's folder checked against its entries.
struct Companion
{
    std::string name; // as the report names it
    std::string text; // the whole file, UTF-8
    std::vector<CompanionWarning> (*check)(std::string_view text, const IsEntryWord& isEntryWord);
    bool bTooLarge = false; // skipped, as the program skips it
    // The files of the pattern window and the review, checked with more of
    // the grammar file than its words.
    std::vector<CompanionWarning> (*checkStudy)(std::string_view text,
                                                const StudyCheckContext& context) = nullptr;
};

// What the check found in the whole file.
struct Summary
{
    std::size_t nEntries = 0;
    std::size_t levels[3] = {0, 0, 0}; // level 1, level 2, any other
    std::vector<Warning> warnings;
    std::vector<std::string> companions; // the names of those checked
};

// The review log named after the grammar file, when there is one: the lines
// the schedule skips (malformed, or cut short at the end) and the words that
// name no entry, not even through the renames. Each unknown word is named
// once, at its first line, with the number of its answers.
void CheckReviewLog(const std::filesystem::path& grammarFile, const IsEntryWord& isEntryWord,
                    Checker& checker, Summary& summary)
{
    const std::filesystem::path log = ReviewLogPath(grammarFile);
    std::error_code error;
    if (!std::filesystem::exists(log, error))
        return;
    const std::string name = PathUtf8(log.filename());
    summary.companions.push_back(name);
    const Renames renames = ReadRenames(RenamesFilesFor(grammarFile));
    struct Unknown
    {
        std::size_t nFirstLine = 0;
        std::size_t nAnswers = 0;
    };
    std::vector<std::pair<std::string, Unknown>> unknown; // in order of first line
    std::unordered_map<std::string, std::size_t> found; // word -> index in unknown
    // Lines the program leaves out of the schedule until their time has come.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<Warning> warnings;
    // Each line passed over is named as the reader meets it.
    const auto skipped = [&](const ReviewLogSkip& skip) {
        warnings.push_back({skip.nLine, std::string(skip.reason), name});
    };
    const ReviewLogRead read = ReadReviewLog(
        log,
        [&](std::size_t nLine, const ReviewLogLine& line) {
            if (line.time > now)
                warnings.push_back({nLine,
                                    "dated " + FormatUtcTime(line.time)
                                        + ", after now: the schedule leaves it out until then",
                                    name});
            const std::optional<std::u16string> word = Utf8ToUtf16(line.word);
            if (word && (isEntryWord(*word) || renames.FindEntryWord(*word, isEntryWord)))
                return;
            auto [it, bNew] = found.try_emplace(std::string(line.word), unknown.size());
            if (bNew)
                unknown.push_back({it->first, Unknown{nLine, 0}});
            ++unknown[it->second].second.nAnswers;
        },
        skipped);
    for (const auto& [word, u] : unknown)
        warnings.push_back({u.nFirstLine,
                            "the word " + word + " names no entry (" + std::to_string(u.nAnswers)
                                + (u.nAnswers == 1 ? " answer" : " answers") + ", skipped by the schedule)",
                            name});
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Warning& a, const Warning& b) { return a.nLine < b.nLine; });
    if (read.status == ReviewLogStatus::Unreadable)
        warnings.push_back({0, "the log could not be read to its end", name});
    for (Warning& warning : warnings)
        checker.warnings.push_back(std::move(warning));
}

// Reads the file line by line with the program's own reading rules (the file
// is never held in memory as a whole) and checks every line, then the
// companion files against the entry words collected on the way. `dump`, when
// given, receives the dump text in pieces, the trailer record's line last.
FileError CheckGrammarFile(const std::filesystem::path& path, std::string_view pathText,
                           const std::vector<Companion>& companions, Summary& summary,
                           const std::function<void(std::string_view)>& dump)
{
    Checker checker;
    std::string text;
    // The entries' own sentences, for the readings of their hard words: kept
    // only when a readings file is checked.
    const bool bSentences = std::any_of(companions.begin(), companions.end(),
                                        [](const Companion& c) { return c.checkStudy == CheckReadingsText; });
    std::unordered_map<std::u16string, std::u16string, WordHash, std::equal_to<>> sentences;
    GrammarRecord trailer;
    GrammarReadReport report;
    const FileError error = ReadGrammarFileLines(
        path,
        [&](std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info) {
            checker.CheckLine(nLine, r, info);
            checker.CheckRepeatedWord(nLine, r.strGrammar);
            if (bSentences)
                sentences.try_emplace(r.strGrammar, r.strExample);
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
        &trailer, &report);
    if (error != FileError::None)
        return error;
    if (dump) {
        AppendDumpLine(text, trailer);
        dump(text);
    }
    // The file as a whole, as the program sees it when it loads the file.
    const std::u16string pathUnits = TextUnits(pathText);
    if (report.kind != GrammarFileKind::Utf16)
        checker.Warn(0, Utf8(GrammarFileKindText(report.kind, pathUnits)));
    if (report.bUnreadText)
        checker.Warn(summary.nEntries + 1,
                     "the rest of the file is not read: no CR LF in UTF-16 ends it"
                     " (text added in UTF-8?)");
    if (report.bOddByte)
        checker.Warn(0, "the file's size is odd: its last byte is not read");
    if (const std::optional<FoundSaveJournal> found = FindSaveJournal(path, StateFolderFromEnvironment())) {
        const std::string journal = PathUtf8(found->place.journal);
        checker.Warn(0,
                     found->journal
                         ? "a save of the file was cut short: its journal " + journal
                             + " is still there, and Zettelkram puts the file right from "
                             + PathUtf8(found->place.copy) + " at its next start"
                         : "the journal " + journal + " of a save that was cut short cannot be read");
    }
    const IsEntryWord isEntryWord = [&](std::u16string_view word) { return checker.HasWord(word); };
    StudyCheckContext study;
    study.isEntryWord = isEntryWord;
    study.entrySentence = [&](std::u16string_view word) -> const std::u16string* {
        const auto it = sentences.find(word);
        return it == sentences.end() ? nullptr : &it->second;
    };
    ConfusableGroups groups;
    for (const Companion& companion : companions) {
        if (companion.check == CheckConfusableText && !companion.bTooLarge) {
            groups.AddText(companion.text);
            study.pGroups = &groups;
        }
    }
    // The font only for the sentences' widths in the game.
    const bool bWidths = std::any_of(companions.begin(), companions.end(),
                                     [](const Companion& c) { return c.checkStudy == CheckSentencesText; });
    const std::optional<FontWidths> font = bWidths ? FontWidths::Read(GameFontFor(path)) : std::nullopt;
    study.pFont = font ? &*font : nullptr;
    for (const Companion& companion : companions) {
        summary.companions.push_back(companion.name);
        if (companion.bTooLarge) {
            checker.warnings.push_back({0, CompanionLargeFileWarning(), companion.name});
            continue;
        }
        for (CompanionWarning& warning : companion.checkStudy ? companion.checkStudy(companion.text, study)
                                                              : companion.check(companion.text, isEntryWord))
            checker.warnings.push_back({warning.nLine, std::move(warning.strText), companion.name});
    }
    CheckReviewLog(path, isEntryWord, checker, summary);
    summary.warnings = std::move(checker.warnings);
    return FileError::None;
}

std::string ReportText(std::string_view pathText, const Summary& summary)
{
    std::string text = std::string(pathText) + ": " + std::to_string(summary.nEntries) + " entries (level 1: "
        + std::to_string(summary.levels[0]) + ", level 2: " + std::to_string(summary.levels[1])
        + ", other: " + std::to_string(summary.levels[2]) + ")\n";
    for (std::size_t i = 0; i < summary.companions.size(); ++i)
        text += (i == 0 ? "also checked: " : ", ") + summary.companions[i]
            + (i + 1 == summary.companions.size() ? "\n" : "");
    for (const Warning& warning : summary.warnings) {
        text += "warning: ";
        if (!warning.file.empty())
            text += warning.file + (warning.nLine != 0 ? " " : ": ");
        if (warning.nLine != 0)
            text += "line " + std::to_string(warning.nLine) + ": ";
        text += warning.text + "\n";
    }
    if (const std::size_t n = summary.warnings.size(); n != 0)
        text += std::to_string(n) + (n == 1 ? " warning\n" : " warnings\n");
    return text;
}

void Write(FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// A file given on the command line: its name as given (UTF-8) and as a path.
struct NamedFile
{
    std::string text;
    std::filesystem::path path;
};

struct Options
{
    bool bDump = false;
    std::optional<NamedFile> grammar;
    std::optional<NamedFile> groups;
    std::optional<NamedFile> meanings;
    std::optional<NamedFile> translations;
};

// The companion files to check: those named, else those in the grammar
// file's folder that can be read. A named file that cannot be read is an
// error message.
std::optional<std::string> ReadCompanions(const Options& options, std::vector<Companion>& companions)
{
    const struct
    {
        const std::optional<NamedFile>& named;
        const char* what;
        const char* fileName;
        decltype(Companion::check) check;
    } kinds[] = {
        {options.groups, "the groups file", CompanionNames::kConfusable, CheckConfusableText},
        {options.meanings, "the meanings file", CompanionNames::kMeanings, CheckMeaningsText},
        {options.translations, "the translations file", CompanionNames::kTranslations, CheckTranslationsText},
    };
    // The pattern window's and the review's files, when they are beside the
    // grammar file.
    const struct
    {
        const char* fileName;
        decltype(Companion::checkStudy) check;
    } study[] = {
        {CompanionNames::kSentences, CheckSentencesText},
        {CompanionNames::kReadings, CheckReadingsText},
        {CompanionNames::kNeighbours, CheckNeighboursText},
    };
    for (const auto& kind : kinds) {
        if (kind.named) {
            CompanionRead read = ReadCompanionFileWithin(kind.named->path);
            if (read.status == CompanionRead::Status::Missing
                || read.status == CompanionRead::Status::Unreadable) {
                std::error_code ignored;
                return std::string(kind.what) + " " + kind.named->text
                    + (std::filesystem::exists(kind.named->path, ignored) ? " could not be read."
                                                                          : " was not found.");
            }
            companions.push_back({kind.named->text, std::move(read.text), kind.check,
                                  read.status == CompanionRead::Status::TooLarge});
        } else if (CompanionRead read =
                       ReadCompanionFileWithin(options.grammar->path.parent_path() / kind.fileName);
                   read.status == CompanionRead::Status::Read
                   || read.status == CompanionRead::Status::TooLarge) {
            companions.push_back({kind.fileName, std::move(read.text), kind.check,
                                  read.status == CompanionRead::Status::TooLarge});
        }
    }
    for (const auto& kind : study) {
        CompanionRead read = ReadCompanionFileWithin(options.grammar->path.parent_path() / kind.fileName);
        if (read.status == CompanionRead::Status::Read || read.status == CompanionRead::Status::TooLarge)
            companions.push_back({kind.fileName, std::move(read.text), nullptr,
                                  read.status == CompanionRead::Status::TooLarge, kind.check});
    }
    return std::nullopt;
}

// Reads and checks the files, writes the dump and the report as UTF-8 text on
// the standard streams, and returns the exit status.
int Run(const Options& options)
{
    std::vector<Companion> companions;
    // Before any output, so that a dump never precedes the error.
    if (const std::optional<std::string> message = ReadCompanions(options, companions)) {
        Write(stderr, "zettelkram-check: " + *message + "\n");
        return 2;
    }
    std::function<void(std::string_view)> dump;
    if (options.bDump)
        dump = [](std::string_view text) { Write(stdout, text); };
    Summary summary;
    const FileError error =
        CheckGrammarFile(options.grammar->path, options.grammar->text, companions, summary, dump);
    if (error != FileError::None) {
        const std::string& pathText = options.grammar->text;
        const std::u16string pathUnits = TextUnits(pathText);
        Write(stderr, "zettelkram-check: " + Utf8(FileErrorText(error, pathUnits)) + "\n");
        return 2;
    }
    std::fflush(stdout);
    Write(options.bDump ? stderr : stdout, ReportText(options.grammar->text, summary));
    return summary.warnings.empty() ? 0 : 1;
}

// The options, or the reason they make no sense.
std::variant<Options, std::string> ParseOptions(const CommandLine& args)
{
    Options options;
    for (int i = 1; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        std::optional<NamedFile>* named = arg == "--groups" ? &options.groups
            : arg == "--meanings"                           ? &options.meanings
            : arg == "--translations"                       ? &options.translations
                                                            : nullptr;
        if (arg == "--dump" && !options.bDump) {
            options.bDump = true;
        } else if (named) {
            if (named->has_value() || i + 1 == args.Count())
                return arg + " takes one file name";
            ++i;
            *named = NamedFile{args.Text(i), args.Path(i)};
        } else if (arg.starts_with("-") || options.grammar) {
            return "unexpected argument " + arg;
        } else {
            options.grammar = NamedFile{arg, args.Path(i)};
        }
    }
    if (!options.grammar)
        return "expected a grammar file name";
    return options;
}

// --merge-preview [--base FILE] SHIPPED LEARNERS: what bringing a newer
// shipped file into a learner's copy would do, one TAB-separated line per
// step under a header; nothing is written. The exit status is 0 when the
// merge changes nothing, 1 when it does, 2 when a file cannot be read and 64
// for a usage error.
int RunMergePreview(const CommandLine& args)
{
    std::optional<NamedFile> base;
    std::vector<NamedFile> files;
    std::string problem;
    for (int i = 2; i < args.Count() && problem.empty(); ++i) {
        const std::string& arg = args.Text(i);
        if (arg == "--base") {
            if (base || i + 1 == args.Count())
                problem = "--base takes one file name";
            else {
                ++i;
                base = NamedFile{args.Text(i), args.Path(i)};
            }
        } else if (arg.starts_with("-") || files.size() == 2) {
            problem = "unexpected argument " + arg;
        } else {
            files.push_back({arg, args.Path(i)});
        }
    }
    if (problem.empty() && files.size() != 2)
        problem = "--merge-preview expects the shipped file and the learner's file";
    if (!problem.empty()) {
        Write(stderr, "zettelkram-check: " + problem + "\n\n");
        std::fputs(kUsage, stderr);
        return 64;
    }
    const NamedFile& shippedFile = files[0];
    const NamedFile& learnerFile = files[1];

    // A file that cannot be read stops the preview as it stops the check.
    const auto load = [](const NamedFile& file, GrammarStore& store, bool bNoteEmpty) {
        GrammarFileKind kind = GrammarFileKind::Utf16;
        const std::u16string units = TextUnits(file.text);
        if (const FileError error = LoadGrammarFile(file.path, store, {}, &kind); error != FileError::None) {
            Write(stderr, "zettelkram-check: " + Utf8(FileErrorText(error, units)) + "\n");
            return false;
        }
        if (bNoteEmpty && EntryCount(store) == 0) {
            const std::u16string text = GrammarFileKindText(kind, units);
            Write(stderr,
                  "zettelkram-check: " + (text.empty() ? file.text + " holds no grammar entries" : Utf8(text))
                      + ": the merge changes nothing\n");
        }
        return true;
    };
    GrammarStore shipped, learner, baseStore;
    if (!load(shippedFile, shipped, true) || !load(learnerFile, learner, true))
        return 2;
    // The base the program keeps, beside the learner's file or, where that
    // folder takes no new files, in the state folder.
    if (base) {
        if (!load(*base, baseStore, false))
            return 2;
    } else {
        std::error_code ignored;
        const std::filesystem::path state = StateFolderFromEnvironment();
        std::vector<std::filesystem::path> kept = {MergeBaseBeside(learnerFile.path)};
        if (!state.empty())
            kept.push_back(MergeBaseIn(state, learnerFile.path));
        for (const std::filesystem::path& path : kept) {
            // One that cannot be read is no base, as for the program.
            if (std::filesystem::is_regular_file(path, ignored)
                && LoadGrammarFile(path, baseStore) == FileError::None) {
                base = NamedFile{PathUtf8(path), path};
                break;
            }
        }
    }
    const std::filesystem::path data = shippedFile.path.parent_path();
    // Also with a base: one that shares no word with the copy counts as none.
    const MergeCompanions companions =
        ReadMergeCompanions(data / CompanionNames::kRenames, data / CompanionNames::kHistory);
    // As for the program: without them the merge would guess, so nothing is
    // merged.
    if (!companions.vecUnread.empty()) {
        for (const MergeUnreadFile& file : companions.vecUnread)
            Write(stderr,
                  "zettelkram-check: " + Utf8(MergeUnreadText(file, file.path.u16string()))
                      + ": nothing is merged\n");
        return 2;
    }
    if (!base)
        Write(stderr,
              "zettelkram-check: no base beside " + learnerFile.text + "; the history "
                  + PathUtf8(data / CompanionNames::kHistory)
                  + (companions.history.empty() ? " is missing or empty\n" : " tells edits apart\n"));

    const GrammarMergeResult result = MergeGrammar(baseStore, learner, shipped, companions);
    std::string text = "action\tword\tfield\told\tnew\n";
    for (const MergeStep& step : result.vecSteps) {
        text += MergeActionName(step.action);
        text += '\t';
        AppendDumpText(text, step.strWord);
        text += '\t';
        text += MergeFieldName(step.field);
        text += '\t';
        AppendDumpText(text, step.strOld);
        text += '\t';
        AppendDumpText(text, step.strNew);
        text += '\n';
    }
    Write(stdout, text);
    return result.Changes() ? 1 : 0;
}

int RunCommand(int argc, char** argv)
{
#ifdef _WIN32
    // Text mode would write "\r\n" for every "\n": the dump and the report are
    // the same bytes on every system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const CommandLine args(argc, argv);
    if (args.Count() == 2 && (args.Text(1) == "--help" || args.Text(1) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.Count() == 2 && args.Text(1) == "--version") {
        std::fputs("zettelkram-check " ZK_VERSION "\n", stdout);
        return 0;
    }
    if (args.Count() >= 2 && args.Text(1) == "--merge-preview")
        return RunMergePreview(args);
    if (args.Count() >= 2 && args.Text(1) == "--schedule")
        return RunSchedule(args);
    if (args.Count() >= 2 && args.Text(1) == "--fit")
        return RunFit(args);
    for (int i = 1; i < args.Count(); ++i) {
        if (args.Text(i) == "--questions")
            return RunQuestions(args);
    }
    std::variant<Options, std::string> options = ParseOptions(args);
    if (const std::string* message = std::get_if<std::string>(&options)) {
        Write(stderr, "zettelkram-check: " + *message + "\n\n");
        std::fputs(kUsage, stderr);
        return 64;
    }
    return Run(std::get<Options>(options));
}

} // namespace

// Standard output redirected to a file on a full disk or under a size limit
// fails a write (the limit ends no program here): a report cut short is not
// passed off as the whole report.
int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    const int code = RunCommand(argc, argv);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zettelkram-check: the output could not be written in full\n");
        return kOutputFailed;
    }
    return code;
}
