/*
 * Rebuilds the learner's schedule by replaying the review log over the grammar file's entries and
 * prints one TAB-separated line for each entry. RunSchedule reads the options, the entries and the
 * renames before the replay, which needs them all. Messages about the log go to the error output,
 * so standard output holds only the table.
 */
#include "ScheduleReport.h"

#include "ReportOptions.h"
#include "grammar/GrammarFile.h"
#include "grammar/Renames.h"
#include "grammar/Utf8.h"
#include "review/Schedule.h"
#include "review/StudySettings.h"
#include "review/UtcTime.h"
#include "storage/GrammarLoad.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

int Usage(const std::string& message)
{
    return ReportUsage(
        message,
        "usage: zettelkram-check --schedule [--at TIME] [--reviews FILE] [--retention PERCENT]\n"
        "                        [--day-start HOUR] [--time-zone ZONE] GRAMMAR-FILE\n");
}

std::string Fixed(double dValue)
{
    char text[64];
    // Six decimals whatever the size, so 0.9 prints as 0.900000. A text longer than the buffer is
    // cut, not written past its end.
    std::snprintf(text, sizeof text, "%.6f", dValue);
    return text;
}

} // namespace

int RunSchedule(const CommandLine& args)
{
    std::string strError;
    // True lets this report take --retention.
    const std::optional<LearnerReport> report = ReadLearnerReport(args, true, strError);
    if (!report)
        return Usage(strError);
    const LearnerOptions& options = report->options;

    GrammarStore store;
    if (LoadGrammarFile(report->grammarFile, store) != FileError::None) {
        std::fprintf(stderr, "zettelkram-check: cannot read %s\n", report->strGrammarFile.c_str());
        return kUnreadable;
    }
    // Old words of the log reach their entries through the shipped renames.
    const Renames renames = ReadRenames(RenamesFilesFor(report->grammarFile));
    // Read once and used for the replay, the messages and the retrievability, so the whole table
    // speaks of the same moment.
    const std::chrono::sys_seconds now = options.Now();
    const StudySettings& settings = options.settings;
    // The setting is a percentage and the scheduler is given a fraction: 90 becomes 0.9.
    Schedule schedule(store, Fsrs(settings.nRetention / 100.0, settings.parameters), report->localDay);
    const ScheduleReplay replay = schedule.ReplayLog(report->log, renames, now);
    // Only a log named with --reviews has to be readable. When the default one beside the grammar
    // file cannot be read, the report still prints every entry.
    if (options.reviews && replay.status != ReviewLogStatus::Read) {
        std::fprintf(stderr, "zettelkram-check: cannot read the review log %s\n", options.strReviews.c_str());
        return kUnreadable;
    }
    // As the program leaves them out: answers dated after the moment of reading.
    for (const FutureLogAnswer& future : replay.vecFuture)
        std::fprintf(stderr,
                     "zettelkram-check: review log line %zu: the answer at %s is dated after %s and is "
                     "left out of the schedule\n",
                     future.nLine, FormatUtcTime(future.time).c_str(), FormatUtcTime(now).c_str());

    std::string out = "word\treviews\tlapses\tstate\tstability\tdifficulty\tretrievability\tlast\tdue\n";
    // n is the entry's position in the store and its number in the schedule alike, so both must be
    // built from the same store, in the same order.
    for (std::size_t n = 0; n < EntryCount(store); ++n) {
        const FsrsCard& card = schedule.Card(n);
        out += Utf16ToUtf8(store[n].strGrammar);
        out += '\t' + std::to_string(card.nReps) + '\t' + std::to_string(card.nLapses) + '\t';
        out += FsrsStateName(card.state);
        // A new entry has no memory values or dates to show. The five TABs stand for stability,
        // difficulty, retrievability, last and due, so its line has nine columns like the others.
        if (schedule.IsNew(n)) {
            out += "\t\t\t\t\t\n";
            continue;
        }
        out += '\t' + Fixed(card.dStability) + '\t' + Fixed(card.dDifficulty) + '\t'
            + Fixed(schedule.Retrievability(n, now)) + '\t'
            + (card.lastReview ? FormatUtcTime(*card.lastReview) : std::string()) + '\t'
            + FormatDate(LearnerDate(card.nDueDay)) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
