#pragma once

#include "Fsrs.h"
#include "LearnerDay.h"
#include "ReviewLog.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Fitting FSRS-6's 21 parameters to a learner's own answers: the parameters
// that make the schedule's predicted chance of recall agree best with what
// the learner got right and wrong, measured as the log loss over every answer
// given on a later day than the one before it. Same-day answers shape the
// memory with FSRS-6's same-day terms but are not predicted, as FSRS's
// reference optimizer takes them.

// The parameters, their defaults and their ranges are Fsrs.h's; a fit stays
// inside the ranges.

// One answer of a pattern: its grade (1 wrong, 2 hard, 3 right, 4 easy) and
// the learner's days since the answer before (0 for the first answer and for
// answers on the same learner's day).
struct FitAnswer
{
    std::uint8_t nGrade = 3;
    std::uint32_t nDays = 0;
};
// One pattern's answers in the order they were given.
using FitHistory = std::vector<FitAnswer>;

// The histories of a review log, one per word in the order the words first
// appear, each word's answers in time order and their days counted by
// `fnDay`: a miss taken back counts as right, and an answer dated after `now`
// is left out, as the schedule leaves them out. `read` reads the log
// (ReadReviewLog or ReadReviewLogText bound to it).
struct FitLog
{
    std::vector<FitHistory> vecHistories;
    std::size_t nAnswers = 0;
};
FitLog FitHistoriesFromLog(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                           const LocalDayOf& fnDay, std::chrono::sys_seconds now);

// The answers a fit is measured on: one per answer on a later day than the
// one before it, each weighted as the reference weighs it: items in the order
// of their days since the pattern's first answer, the later ones counting up
// to four times the earlier (0.25 + 0.75 * (i/n)^3), and the answers whose
// first grade and first interval are too rare to tell anything left out.
struct FitItems
{
    struct Item
    {
        std::uint32_t nHistory;
        std::uint32_t nAnswer; // the answer predicted, an index into its history
        double dWeight;
    };
    std::vector<Item> vecItems;
    double dWeightSum = 0;
};
FitItems MakeFitItems(const std::vector<FitHistory>& vecHistories);

// The weighted log loss of the parameters on the items; +infinity for none.
double FitLogLoss(const std::vector<FitHistory>& vecHistories, const FitItems& items,
                  const FsrsParameters& w);

struct FitOutcome
{
    enum class Status
    {
        Fitted, // better than the parameters it started from
        TooFewAnswers, // fewer items than kFitMinimumItems
        NotBetter, // the fit found nothing better than the parameters it started from
        OutOfBounds, // a fitted value outside FSRS-6's range (never kept)
        NotANumber, // a loss or a value that is not a number (never kept)
        Cancelled,
    };
    Status status = Status::TooFewAnswers;
    FsrsParameters w{}; // the fitted parameters when Fitted, else the starting ones
    double dLossBefore = 0; // of the starting parameters
    double dLossAfter = 0; // of the fitted ones
    std::size_t nItems = 0;
};

// Items needed for a fit: 21 parameters need a few hundred answers on later
// days to be told apart from chance; fewer and the fit mostly learns noise.
inline constexpr std::size_t kFitMinimumItems = 400;

// progress(done, total) is called now and then; returning false cancels.
using FitProgress = std::function<bool(int nDone, int nTotal)>;

// Fits the parameters, starting from `start` (the defaults, or the ones in
// use). Deterministic: the same answers give the same parameters.
FitOutcome FitFsrsParameters(const std::vector<FitHistory>& vecHistories, const FsrsParameters& start,
                             const FitProgress& progress = {});
