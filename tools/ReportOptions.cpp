/*
 * Turns the arguments shared by the reports on a learner's answers into a moment, a day rule and
 * file paths. ReadLearnerReport offers each argument to LearnerOptions::Take first, and what Take
 * does not claim must be the one grammar file or is an error. The day rule and the log's path are
 * worked out only after the last argument, because the options they depend on may stand in any
 * order. Failures come back as text in strError, for the caller to print with its own usage lines.
 */
#include "ReportOptions.h"

#include "LearnerZone.h"
#include "review/ReviewLog.h"
#include "review/UtcTime.h"

#include <cstdio>

namespace {

// A whole number within the setting's bounds, or nullopt.
std::optional<int> WholeNumber(const std::string& text, const StudySetting& setting)
{
    // At most four digits and nothing else, so stoi can neither throw nor stop early: "90" passes,
    // "+90", "9.5" and "00090" do not.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(text);
    return n >= setting.nMin && n <= setting.nMax ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int ReportUsage(const std::string& message, const char* pszUsage)
{
    std::fprintf(stderr, "zettelkram-check: %s\n%s", message.c_str(), pszUsage);
    return kUsageError;
}

LearnerOptions::Taken LearnerOptions::Take(const CommandLine& args, int& i, bool bRetention,
                                           std::string& strError)
{
    const std::string& arg = args.Text(i);
    // Where a report does not take --retention it is left unclaimed here, and ReadLearnerReport
    // then names it as an unknown option.
    if (arg != "--at" && arg != "--reviews" && arg != "--day-start" && arg != "--time-zone"
        && (!bRetention || arg != "--retention"))
        return Taken::NotOurs;
    if (i + 1 >= args.Count()) {
        strError = arg + " needs a value";
        return Taken::Wrong;
    }
    // From here i stands on the value, so args.Path(i) below is the same argument as a path. The
    // caller's loop then steps past it.
    const std::string& value = args.Text(++i);
    if (arg == "--at") {
        at = ParseUtcTime(value);
        if (!at) {
            strError = "--at takes a time as YYYY-MM-DDTHH:MM:SSZ, not \"" + value + "\"";
            return Taken::Wrong;
        }
    } else if (arg == "--reviews") {
        reviews = args.Path(i);
        strReviews = value;
    } else if (arg == "--time-zone") {
        strZone = value;
        // An empty zone means the system's own to LearnerZoneDays, so an empty value would
        // otherwise pass for the option not being given.
        if (strZone.empty()) {
            strError = "--time-zone needs a zone";
            return Taken::Wrong;
        }
    } else {
        // Only --retention and --day-start are left at this point. They differ in their bounds and
        // in the setting they fill, so they share the parsing and the message.
        const bool bRetentionArg = arg == "--retention";
        const StudySetting& setting = bRetentionArg ? kRetentionSetting : kDayStartSetting;
        const std::optional<int> n = WholeNumber(value, setting);
        if (!n) {
            strError = arg + " takes a whole number from " + std::to_string(setting.nMin) + " to "
                + std::to_string(setting.nMax) + ", not \"" + value + "\"";
            return Taken::Wrong;
        }
        (bRetentionArg ? settings.nRetention : settings.nDayStart) = *n;
    }
    return Taken::Taken;
}

std::chrono::sys_seconds LearnerOptions::Now() const
{
    // The clock is cut to whole seconds. Without --at each call reads it anew, so a report that
    // needs one moment throughout must call this once and keep the result.
    return at.value_or(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
}

std::optional<LearnerReport> ReadLearnerReport(const CommandLine& args, bool bRetention,
                                               std::string& strError)
{
    LearnerReport report;
    bool bGrammarFile = false;
    // Starts at 2, since argument 0 is the program and argument 1 the option that chose the
    // report.
    for (int i = 2; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        const LearnerOptions::Taken taken = report.options.Take(args, i, bRetention, strError);
        if (taken == LearnerOptions::Taken::Wrong)
            return std::nullopt;
        if (taken == LearnerOptions::Taken::Taken)
            continue;
        if (!arg.empty() && arg[0] == '-') {
            strError = "unknown option " + arg;
            return std::nullopt;
        }
        if (bGrammarFile) {
            strError = "one grammar file only";
            return std::nullopt;
        }
        bGrammarFile = true;
        report.grammarFile = args.Path(i);
        report.strGrammarFile = arg;
    }
    if (!bGrammarFile) {
        strError = "expected a grammar file";
        return std::nullopt;
    }
    const LearnerOptions& options = report.options;
    // Needs both --time-zone and --day-start, whichever came first, and so waits for the end of
    // the loop.
    std::optional<LocalDayOf> localDay = LearnerZoneDays(options.strZone, options.settings.nDayStart);
    if (!localDay) {
        strError = "the time zone \"" + options.strZone + "\" is not known on this system";
        return std::nullopt;
    }
    report.localDay = std::move(*localDay);
    report.log = options.reviews ? *options.reviews : ReviewLogPath(report.grammarFile);
    return report;
}
