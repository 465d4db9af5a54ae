#include "ScheduleReport.h"

#include "CommandLine.h"
#include "LearnerZone.h"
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

constexpr int kUsageError = 64;
constexpr int kUnreadable = 2;

int Usage(const std::string& message)
{
    std::fprintf(stderr,
                 "zettelkram-check: %s\n"
                 "usage: zettelkram-check --schedule [--at TIME] [--reviews FILE] [--retention PERCENT]\n"
                 "                        [--day-start HOUR] [--time-zone ZONE] GRAMMAR-FILE\n",
                 message.c_str());
    return kUsageError;
}

// A learner's day as its date, "2024-05-01".
std::string DateText(long long nDay)
{
    const std::chrono::year_month_day date = LearnerDate(nDay);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// A whole number within [nMin, nMax], or nullopt.
std::optional<int> WholeNumber(const std::string& text, int nMin, int nMax)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(text);
    return n >= nMin && n <= nMax ? std::optional<int>(n) : std::nullopt;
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
    // The program's settings, unless the command line sets them for this run.
    StudySettings settings = ReadStudySettings();
    std::string strZone;
    for (int i = 2; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        if (arg == "--retention" || arg == "--day-start" || arg == "--time-zone") {
            if (i + 1 >= args.Count())
                return Usage(arg + " needs a value");
            const std::string& value = args.Text(++i);
            if (arg == "--time-zone") {
                strZone = value;
                if (strZone.empty())
                    return Usage("--time-zone needs a zone");
                continue;
            }
            const StudySetting& setting = arg == "--retention" ? kRetentionSetting : kDayStartSetting;
            const std::optional<int> n = WholeNumber(value, setting.nMin, setting.nMax);
            if (!n)
                return Usage(arg + " takes a whole number from " + std::to_string(setting.nMin) + " to "
                             + std::to_string(setting.nMax) + ", not \"" + value + "\"");
            (arg == "--retention" ? settings.nRetention : settings.nDayStart) = *n;
        } else if (arg == "--at" || arg == "--reviews") {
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
    const std::optional<LocalDayOf> localDay = LearnerZoneDays(strZone, settings.nDayStart);
    if (!localDay)
        return Usage("the time zone \"" + strZone + "\" is not known on this system");

    GrammarStore store;
    if (LoadGrammarFile(*grammarFile, store) != FileError::None) {
        std::fprintf(stderr, "zettelkram-check: cannot read %s\n", strGrammarFile.c_str());
        return kUnreadable;
    }
    const std::filesystem::path log = reviews ? *reviews : ReviewLogPath(*grammarFile);
    // Old words of the log reach their entries through the shipped renames.
    const Renames renames = ReadRenames(RenamesFilesFor(*grammarFile));
    const auto now =
        at.value_or(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    Schedule schedule(store, Fsrs(settings.nRetention / 100.0, settings.parameters), *localDay);
    const ScheduleReplay replay = schedule.ReplayLog(log, renames, now);
    if (reviews && replay.status != ReviewLogStatus::Read) {
        std::fprintf(stderr, "zettelkram-check: cannot read the review log %s\n", strReviews.c_str());
        return kUnreadable;
    }
    // As the program leaves them out: answers dated after the moment of reading.
    for (const FutureLogAnswer& future : replay.vecFuture)
        std::fprintf(stderr,
                     "zettelkram-check: review log line %zu: the answer at %s is dated after %s and is "
                     "left out of the schedule\n",
                     future.nLine, FormatUtcTime(future.time).c_str(), FormatUtcTime(now).c_str());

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
            + DateText(card.nDueDay) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
