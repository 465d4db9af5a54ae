/*
 * Fits the scheduling parameters to a learner's review log and prints the outcome as TAB-separated
 * lines. RunFit reads the options first, then turns the log into answer histories by the learner's
 * days, and hands those to the fit together with the parameters in use. Wrong arguments and an
 * unreadable log end the run before anything is fitted.
 */
#include "FitReport.h"

#include "ReportOptions.h"
#include "review/FsrsFit.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

int Usage(const std::string& message)
{
    return ReportUsage(message,
                       "usage: zettelkram-check --fit [--at TIME] [--reviews FILE] [--day-start HOUR]\n"
                       "                        [--time-zone ZONE] GRAMMAR-FILE\n");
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
    // Reached just for a value outside the enumeration; with no default above, a compiler can warn
    // when a new status has no text.
    return "";
}

std::string Parameters(const FsrsParameters& w)
{
    // The comma goes before each number but the first, so 0.5 and 1.25 give "0.500000,1.250000".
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
    std::string strError;
    const std::optional<LearnerReport> report = ReadLearnerReport(args, false, strError);
    if (!report)
        return Usage(strError);
    const LearnerOptions& options = report->options;
    const std::chrono::sys_seconds now = options.Now();
    // The histories come back without the log's read status, so the callback below copies it out
    // here. It must be checked before the answers are used.
    ReviewLogStatus status = ReviewLogStatus::Missing;
    const FitLog answers = FitHistoriesFromLog(
        [&](const ReviewLogVisitor& visitor) {
            ReviewLogRead read = ReadReviewLog(report->log, visitor);
            status = read.status;
            return read;
        },
        report->localDay, now);
    if (status != ReviewLogStatus::Read) {
        std::fprintf(stderr, "zettelkram-check: cannot read the review log %s\n",
                     options.reviews ? options.strReviews.c_str() : "beside the grammar file");
        return kUnreadable;
    }
    // From the parameters the program uses now: the loss before is theirs.
    const FitOutcome outcome = FitFsrsParameters(answers.vecHistories, options.settings.parameters);
    std::printf("status\t%s\nanswers\t%zu\nitems\t%zu\n", StatusText(outcome.status), answers.nAnswers,
                outcome.nItems);
    // No losses or parameters are printed in this case, just the number of items a fit needs.
    if (outcome.status == FitOutcome::Status::TooFewAnswers) {
        std::printf("needed\t%zu\n", kFitMinimumItems);
        return 1;
    }
    std::printf("loss-before\t%.6f\nloss-after\t%.6f\nparameters\t%s\n", outcome.dLossBefore,
                outcome.dLossAfter, Parameters(outcome.w).c_str());
    // The losses and parameters are printed for the other outcomes as well, so a script must go by
    // the status line or this exit status: 0 means fitted, 1 means not.
    return outcome.status == FitOutcome::Status::Fitted ? 0 : 1;
}
