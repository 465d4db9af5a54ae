#include "ScheduleReport.h"

#include "CommandLine.h"
#include "grammar/Renames.h"
#include "grammar/Utf8.h"
#include "review/Schedule.h"
#include "review/UtcTime.h"
#include "storage/GrammarLoad.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kUsageError = 64;
constexpr int kUnreadable = 2;

int Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "zettelkram-check: %s\n"
                 "usage: zettelkram-check --schedule [--at TIME] [--reviews FILE] GRAMMAR-FILE\n",
                 message.c_str());
    return kUsageError;
}

std::string Fixed(double dValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", dValue);
    return text;
}

} // namespace

int RunSchedule(const CommandLine& args)
{
    std::optional<std::chrono::sys_seconds> at;
    std::optional<std::filesystem::path> reviews;
    std::string strReviews;
    std::optional<std::filesystem::path> grammarFile;
    std::string strGrammarFile;
    for (int i = 2; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        if (arg == "--at" || arg == "--reviews") {
            if (i + 1 >= args.Count())
                return Usage(arg + " needs a value");
            if (arg == "--at") {
                at = ParseUtcTime(args.Text(i + 1));
                if (!at)
                    return Usage("--at takes a time as YYYY-MM-DDTHH:MM:SSZ, not \"" + args.Text(i + 1)
                                 + "\"");
            } else {
                reviews = args.Path(i + 1);
                strReviews = args.Text(i + 1);
            }
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (grammarFile) {
            return Usage("one grammar file only");
        } else {
            grammarFile = args.Path(i);
            strGrammarFile = arg;
        }
    }
    if (!grammarFile)
        return Usage("expected a grammar file");

    GrammarStore store;
    if (LoadGrammarFile(*grammarFile, store) != FileError::None) {
        std::fprintf(stderr, "zettelkram-check: cannot read %s\n", strGrammarFile.c_str());
        return kUnreadable;
    }
    const std::filesystem::path log = reviews ? *reviews : ReviewLogPath(*grammarFile);
    // Old words of the log reach their entries through the shipped renames.
    const Renames renames = ReadRenames(RenamesFilesFor(*grammarFile));
    Schedule schedule(store, Fsrs());
    const ScheduleReplay replay = schedule.ReplayLog(log, renames);
    if (reviews && replay.status != ReviewLogStatus::Read) {
        std::fprintf(stderr, "zettelkram-check: cannot read the review log %s\n", strReviews.c_str());
        return kUnreadable;
    }
    const auto now =
        at.value_or(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));

    std::string out = "word\treviews\tlapses\tstate\tstability\tdifficulty\tretrievability\tlast\tdue\n";
    for (std::size_t n = 0; n < EntryCount(store); ++n) {
        const FsrsCard& card = schedule.Card(n);
        out += Utf16ToUtf8(store[n].strGrammar);
        out += '\t' + std::to_string(card.nReps) + '\t' + std::to_string(card.nLapses) + '\t';
        out += FsrsStateName(card.state);
        if (schedule.IsNew(n)) {
            out += "\t\t\t\t\t\n";
            continue;
        }
        out += '\t' + Fixed(card.dStability) + '\t' + Fixed(card.dDifficulty) + '\t'
            + Fixed(schedule.Retrievability(n, now)) + '\t'
            + (card.lastReview ? FormatUtcTime(*card.lastReview) : std::string()) + '\t'
            + FormatUtcTime(card.due) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
