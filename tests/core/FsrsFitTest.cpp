#include "review/FsrsFit.h"
#include "review/StudySettings.h"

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

namespace {

// The parameters as the settings keep them read back as they were written;
// anything but 21 numbers inside FSRS-6's ranges is refused.
TEST(FsrsParametersTest, SettingsTextReadsBackAndBadTextIsRefused)
{
    FsrsParameters w = kFsrs6Defaults;
    w[20] = 0.25;
    w[0] = 0.4567891;
    const std::string text = FormatFsrsParameters(w);
    const std::optional<FsrsParameters> back = ParseFsrsParameters(text);
    ASSERT_TRUE(back);
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR((*back)[i], w[i], 1e-5 * w[i] + 1e-9) << i;

    std::string tooMany = text + " 0.1";
    std::string outOfRange = text;
    outOfRange.replace(0, outOfRange.find(' '), "200");
    for (const std::string& bad : {std::string(), std::string("0.2 1.3"), tooMany, outOfRange,
                                   std::string("nan") + text.substr(text.find(' ')), "x" + text.substr(1)})
        EXPECT_FALSE(ParseFsrsParameters(bad)) << bad;

    StudySettings settings = ParseStudySettingsIni("[Study]\nParameters=\"" + text + "\"\nRetention=85\n");
    EXPECT_FALSE(settings.bParametersRefused);
    EXPECT_NEAR(settings.parameters[20], 0.25, 1e-9);
    settings = ParseStudySettingsIni("[Study]\nParameters=1 2 3\n");
    EXPECT_TRUE(settings.bParametersRefused);
    EXPECT_EQ(settings.parameters, kFsrs6Defaults);
    // A schedule given parameters out of range uses the defaults.
    FsrsParameters wild = kFsrs6Defaults;
    wild[7] = 5;
    EXPECT_EQ(Fsrs(0.9, wild).Parameters(), kFsrs6Defaults);
    EXPECT_EQ(Fsrs(0.9, w).Parameters(), w);
}

} // namespace
