#include "review/FsrsFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A learner who forgets faster than FSRS-6's defaults say, answering each
// pattern when the defaults would schedule it: the fit finds parameters that
// predict those answers better, and stays inside FSRS-6's ranges.
std::vector<FitHistory> FastForgetter(int nPatterns, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<FitHistory> histories;
    for (int p = 0; p < nPatterns; ++p) {
        FitHistory history{{3, 0}};
        double s = 0.8; // the learner's own stability, in days
        for (int k = 0; k < 8; ++k) {
            const int days = 1 + static_cast<int>(uniform(random) * 6);
            const double recall = std::pow(1 + 19.0 / 81 * days / s, -0.5);
            const bool right = uniform(random) < recall;
            history.push_back({static_cast<std::uint8_t>(right ? 3 : 1), static_cast<std::uint32_t>(days)});
            s = right ? s * 1.8 : std::max(0.3, s * 0.5);
        }
        histories.push_back(std::move(history));
    }
    return histories;
}

TEST(FsrsFitTest, FitsALearnerBetterThanTheDefaultsAndStaysInBounds)
{
    const std::vector<FitHistory> histories = FastForgetter(300, 7);
    const FitOutcome outcome = FitFsrsParameters(histories, kFsrs6Defaults);
    ASSERT_EQ(outcome.status, FitOutcome::Status::Fitted);
    EXPECT_LT(outcome.dLossAfter, outcome.dLossBefore * 0.97);
    EXPECT_TRUE(IsWithinFsrs6Bounds(outcome.w));
    const FitItems items = MakeFitItems(histories);
    EXPECT_DOUBLE_EQ(FitLogLoss(histories, items, outcome.w), outcome.dLossAfter);
    EXPECT_DOUBLE_EQ(FitLogLoss(histories, items, kFsrs6Defaults), outcome.dLossBefore);
    // The same answers give the same parameters.
    EXPECT_EQ(FitFsrsParameters(histories, kFsrs6Defaults).w, outcome.w);
}

TEST(FsrsFitTest, TooFewAnswersOrACancelKeepTheParameters)
{
    const FitOutcome few = FitFsrsParameters(FastForgetter(20, 1), kFsrs6Defaults);
    EXPECT_EQ(few.status, FitOutcome::Status::TooFewAnswers);
    EXPECT_EQ(few.w, kFsrs6Defaults);
    int nCalls = 0;
    const FitOutcome cancelled =
        FitFsrsParameters(FastForgetter(300, 2), kFsrs6Defaults, [&](int, int) { return ++nCalls < 3; });
    EXPECT_EQ(cancelled.status, FitOutcome::Status::Cancelled);
    EXPECT_EQ(cancelled.w, kFsrs6Defaults);
}

} // namespace
