#include "FitReport.h"

#include "CommandLine.h"
#include "LearnerZone.h"
#include "review/FsrsFit.h"
#include "review/StudySettings.h"
#include "review/UtcTime.h"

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
                 "usage: zettelkram-check --fit [--at TIME] [--reviews FILE] [--day-start HOUR]\n"
                 "                        [--time-zone ZONE] GRAMMAR-FILE\n",
                 message.c_str());
    return kUsageError;
}

const char* StatusText(FitOutcome::Status status)
{
    switch (status) {
    case FitOutcome::Status::Fitted:
        return "fitted";
    case FitOutcome::Status::TooFewAnswers:
        return "too-few-answers";
    case FitOutcome::Status::NotBetter:
        return "not-better";
    case FitOutcome::Status::OutOfBounds:
        return "out-of-bounds";
    case FitOutcome::Status::NotANumber:
        return "not-a-number";
    case FitOutcome::Status::Cancelled:
        return "cancelled";
    }
    return "";
}

std::string Parameters(const FsrsParameters& w)
{
    std::string text;
    for (std::size_t i = 0; i < w.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.6f", i ? "," : "", w[i]);
        text += number;
    }
    return text;
}

} // namespace

int RunFit(const CommandLine& args)
{
    std::optional<std::chrono::sys_seconds> at;
    std::optional<std::filesystem::path> reviews;
    std::string strReviews;
    std::optional<std::filesystem::path> grammarFile;
    StudySettings settings = ReadStudySettings();
    std::string strZone;
    for (int i = 2; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        if (arg == "--at" || arg == "--reviews" || arg == "--day-start" || arg == "--time-zone") {
            if (i + 1 >= args.Count())
                return Usage(arg + " needs a value");
            const std::string& value = args.Text(++i);
            if (arg == "--at") {
                at = ParseUtcTime(value);
                if (!at)
                    return Usage("--at takes a time as YYYY-MM-DDTHH:MM:SSZ, not \"" + value + "\"");
            } else if (arg == "--reviews") {
                reviews = args.Path(i);
                strReviews = value;
            } else if (arg == "--time-zone") {
                strZone = value;
                if (strZone.empty())
                    return Usage("--time-zone needs a zone");
            } else {
                const bool bDigits = !value.empty() && value.size() <= 2
                    && value.find_first_not_of("0123456789") == std::string::npos;
                const int n = bDigits ? std::stoi(value) : -1;
                if (n < kDayStartSetting.nMin || n > kDayStartSetting.nMax)
                    return Usage("--day-start takes a whole number from 0 to 23, not \"" + value + "\"");
                settings.nDayStart = n;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (grammarFile) {
            return Usage("one grammar file only");
        } else {
            grammarFile = args.Path(i);
        }
    }
    if (!grammarFile)
        return Usage("expected a grammar file");
    const std::optional<LocalDayOf> localDay = LearnerZoneDays(strZone, settings.nDayStart);
    if (!localDay)
        return Usage("the time zone \"" + strZone + "\" is not known on this system");
    const std::filesystem::path log = reviews ? *reviews : ReviewLogPath(*grammarFile);
    const auto now =
        at.value_or(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    ReviewLogStatus status = ReviewLogStatus::Missing;
    const FitLog answers = FitHistoriesFromLog(
        [&](const ReviewLogVisitor& visitor) {
            ReviewLogRead read = ReadReviewLog(log, visitor);
            status = read.status;
            return read;
        },
        *localDay, now);
    if (status != ReviewLogStatus::Read) {
        std::fprintf(stderr, "zettelkram-check: cannot read the review log %s\n",
                     reviews ? strReviews.c_str() : "beside the grammar file");
        return kUnreadable;
    }
    // From the parameters the program uses now: the loss before is theirs.
    const FitOutcome outcome = FitFsrsParameters(answers.vecHistories, settings.parameters);
    std::printf("status\t%s\nanswers\t%zu\nitems\t%zu\n", StatusText(outcome.status), answers.nAnswers,
                outcome.nItems);
    if (outcome.status == FitOutcome::Status::TooFewAnswers) {
        std::printf("needed\t%zu\n", kFitMinimumItems);
        return 1;
    }
    std::printf("loss-before\t%.6f\nloss-after\t%.6f\nparameters\t%s\n", outcome.dLossBefore,
                outcome.dLossAfter, Parameters(outcome.w).c_str());
    return outcome.status == FitOutcome::Status::Fitted ? 0 : 1;
}
