#include "FsrsFixture.h"
#include "review/Fsrs.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using std::chrono::days;
using std::chrono::minutes;
using std::chrono::sys_seconds;

// The largest relative errors met, and the cases left out of the exact
// interval check, printed with the test's output.
struct Agreement
{
    double dStability = 0;
    double dDifficulty = 0;
    double dInterval = 0;
    int nNearBoundary = 0;
    int nNearBoundaryAlike = 0; // of those, rounded as the reference's all the same

    void Take(double s, double sRef, double d, double dRef, double i, double iRef)
    {
        dStability = std::max(dStability, RelativeError(s, sRef));
        dDifficulty = std::max(dDifficulty, RelativeError(d, dRef));
        dInterval = std::max(dInterval, RelativeError(i, iRef));
    }
    void Print(const char* what, std::size_t n) const
    {
        std::cout << what << ": " << n << " answers, largest relative error: stability " << dStability
                  << ", difficulty " << dDifficulty << ", interval " << dInterval << "; " << nNearBoundary
                  << " intervals within 1e-4 of a rounding boundary (" << nNearBoundaryAlike
                  << " of them rounded alike)\n";
    }
};

TEST(FsrsTest, AgreesWithTheRustReferenceOnLearnersHistoriesAnswerByAnswer)
{
    std::string strReference;
    const std::vector<ReferenceAnswer> answers = ReadHistories(strReference);
    EXPECT_TRUE(strReference.starts_with("# @open-spaced-repetition/binding 0.5.0: ")) << strReference;

    std::map<std::pair<std::string, int>, LocalDayOf> zones;
    std::map<std::string, FsrsCard> cards;
    std::set<std::string> setZonesSeen;
    Agreement agreement;
    int nSameDay = 0;
    for (const ReferenceAnswer& a : answers) {
        SCOPED_TRACE("fixture line " + std::to_string(a.nLine) + ", history " + a.strHistory);
        LocalDayOf& zone = zones[{a.strZone, a.nDayStart}];
        if (!zone)
            zone = TableZone(answers, a.strZone, a.nDayStart);
        const Fsrs fsrs(a.dRetention);
        FsrsCard& card = cards[a.strHistory];
        const bool bFirst = card.nReps == 0;
        card = fsrs.Next(card, a.time, zone(a.time), static_cast<FsrsGrade>(a.nGrade));
        // The learner's day, counted from the zone's offset and the day's
        // start, is the one the table's maker counted from the zone's name.
        EXPECT_EQ(card.nLastDay, a.nDay);
        EXPECT_EQ(card.nElapsedDays, a.nElapsed);
        EXPECT_PRED2(NearReference, card.dStability, a.dStability);
        EXPECT_PRED2(NearReference, card.dDifficulty, a.dDifficulty);
        agreement.Take(card.dStability, a.dStability, card.dDifficulty, a.dDifficulty,
                       fsrs.IntervalDays(card.dStability), a.dInterval);
        if (const std::optional<int> nDays = RoundedReferenceInterval(a.dInterval)) {
            EXPECT_EQ(card.nScheduledDays, *nDays) << a.dInterval;
            EXPECT_EQ(card.nDueDay, a.nDay + *nDays);
        } else {
            // Either side of the boundary, but no further.
            EXPECT_LE(std::fabs(card.nScheduledDays - a.dInterval), 0.5 + 1e-4 * a.dInterval);
            ++agreement.nNearBoundary;
            agreement.nNearBoundaryAlike += card.nScheduledDays == std::floor(a.dInterval + 0.5);
        }
        nSameDay += !bFirst && a.nElapsed == 0;
        setZonesSeen.insert(a.strZone + " " + std::to_string(a.nOffset));
    }
    agreement.Print("histories", answers.size());
    // Enough of each kind to mean something: same-day answers, and each zone
    // at each of its offsets (Tokyo has one).
    EXPECT_GE(answers.size(), 2500u);
    EXPECT_GE(cards.size(), 200u);
    EXPECT_GE(nSameDay, 500);
    EXPECT_EQ(setZonesSeen.size(), 5u);
}

TEST(FsrsTest, AgreesWithTheRustReferenceFromAnyMemoryState)
{
    std::string strReference;
    const std::vector<ReferenceStep> steps = ReadSteps(strReference);
    EXPECT_TRUE(strReference.starts_with("# @open-spaced-repetition/binding 0.5.0: ")) << strReference;
    Agreement agreement;
    for (const ReferenceStep& step : steps) {
        SCOPED_TRACE("fixture line " + std::to_string(step.nLine));
        const Fsrs fsrs(step.dRetention);
        const FsrsMemory memory = fsrs.NextMemory(step.last ? &*step.last : nullptr, step.nElapsed,
                                                  static_cast<FsrsGrade>(step.nGrade));
        EXPECT_PRED2(NearReference, memory.dStability, step.dStability);
        EXPECT_PRED2(NearReference, memory.dDifficulty, step.dDifficulty);
        EXPECT_PRED2(NearReference, fsrs.IntervalDays(memory.dStability), step.dInterval);
        agreement.Take(memory.dStability, step.dStability, memory.dDifficulty, step.dDifficulty,
                       fsrs.IntervalDays(memory.dStability), step.dInterval);
        const int nScheduled = fsrs.ScheduledDays(memory.dStability);
        if (const std::optional<int> nDays = RoundedReferenceInterval(step.dInterval)) {
            EXPECT_EQ(nScheduled, *nDays) << step.dInterval;
        } else {
            EXPECT_LE(std::fabs(nScheduled - step.dInterval), 0.5 + 1e-4 * step.dInterval);
            ++agreement.nNearBoundary;
            agreement.nNearBoundaryAlike += nScheduled == std::floor(step.dInterval + 0.5);
        }
    }
    agreement.Print("states", steps.size());
    EXPECT_GE(steps.size(), 3000u);
}

TEST(FsrsTest, ASameDaySlipCostsWhatFsrs6Says)
{
    // A well-known pattern (147.9 days), then a slip ten minutes after the
    // good review: the same-day terms, not a lapse on a full review. The
    // figures are the reference's.
    const Fsrs fsrs;
    const sys_seconds t0 = FixtureTime("2025-06-01T08:00:00Z");
    FsrsCard card;
    card.dStability = 147.9;
    card.dDifficulty = 2.10;
    card.nReps = 12;
    card.state = FsrsState::Review;
    card.lastReview = t0;
    card.nLastDay = UtcDay(t0);
    const FsrsCard slip = fsrs.Next(card, t0 + minutes(10), UtcDay(t0), FsrsGrade::Again);
    EXPECT_NEAR(slip.dStability, 37.797393798828125, 37.8 * 1e-5);
    EXPECT_NEAR(slip.dDifficulty, 7.388552188873291, 1e-4);
    EXPECT_EQ(slip.nLapses, 0);
    EXPECT_EQ(slip.nElapsedDays, 0);
    EXPECT_EQ(slip.nScheduledDays, 38);
    // Right answers the same day keep the stability; a day later a miss is a lapse.
    EXPECT_EQ(fsrs.Next(card, t0 + minutes(10), UtcDay(t0), FsrsGrade::Good).dStability, 147.9);
    EXPECT_EQ(fsrs.Next(card, t0 + minutes(10), UtcDay(t0), FsrsGrade::Hard).dStability, 147.9);
    EXPECT_EQ(fsrs.Next(card, t0 + days(1), UtcDay(t0) + 1, FsrsGrade::Again).nLapses, 1);
}

TEST(FsrsTest, NewCardHasNoRetrievabilityAndFirstAnswersFollowTheGrades)
{
    const Fsrs fsrs;
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    const long long nDay = 19792;
    EXPECT_EQ(fsrs.Retrievability(FsrsCard{}, nDay), 0);
    EXPECT_EQ(FsrsStateName(FsrsCard{}.state), "new");

    // The first answer takes its stability from the grade's weight; the
    // interval is that stability at 90%, at least a day.
    struct Case
    {
        FsrsGrade grade;
        double dStability;
        int nDays;
    };
    const Case cases[] = {
        {FsrsGrade::Again, 0.212, 1},
        {FsrsGrade::Hard, 1.2931, 1},
        {FsrsGrade::Good, 2.3065, 2},
        {FsrsGrade::Easy, 8.2956, 8},
    };
    for (const Case& c : cases) {
        const FsrsCard card = fsrs.Next(FsrsCard{}, t0, nDay, c.grade);
        EXPECT_EQ(card.dStability, c.dStability);
        EXPECT_EQ(card.nScheduledDays, c.nDays);
        EXPECT_EQ(card.nDueDay, nDay + c.nDays);
        EXPECT_EQ(card.nLapses, 0); // Again on a new card is no lapse
        EXPECT_EQ(card.lastReview, t0);
        EXPECT_EQ(fsrs.Retrievability(card, nDay), 1);
        EXPECT_LT(fsrs.Retrievability(card, nDay + 1), 1);
    }
}

TEST(FsrsTest, IntervalsGrowAsRetentionFallsAndStopAtAHundredYears)
{
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    int nPrevious = 0;
    for (double dRetention : {0.97, 0.9, 0.8, 0.7}) {
        const Fsrs fsrs(dRetention);
        const FsrsCard first = fsrs.Next(FsrsCard{}, t0, 0, FsrsGrade::Easy);
        const FsrsCard card =
            fsrs.Next(first, t0 + days(first.nScheduledDays), first.nDueDay, FsrsGrade::Good);
        EXPECT_GT(card.nScheduledDays, nPrevious) << dRetention;
        nPrevious = card.nScheduledDays;
    }
    // The longest stability, at a low retention, is still 36,500 days.
    EXPECT_EQ(Fsrs(0.7).ScheduledDays(36500), Fsrs::kMaximumInterval);
    EXPECT_EQ(Fsrs(0.9).ScheduledDays(36500), Fsrs::kMaximumInterval);
    EXPECT_EQ(Fsrs(0.97).ScheduledDays(0.001), 1);
    // Outside (0, 1] the default holds.
    EXPECT_EQ(Fsrs(0).Retention(), 0.9);
    EXPECT_EQ(Fsrs(1.5).Retention(), 0.9);
}

TEST(FsrsTest, AnAnswerOnAnEarlierDayCountsOnTheLastOnesDay)
{
    // A clock set back: the answer is a same-day answer, and the card's days
    // do not go back with the clock.
    const Fsrs fsrs;
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    const FsrsCard card =
        fsrs.Next(fsrs.Next(FsrsCard{}, t0, 100, FsrsGrade::Good), t0 + days(3), 103, FsrsGrade::Good);
    const FsrsCard back = fsrs.Next(card, t0, 100, FsrsGrade::Good);
    const FsrsCard sameDay = fsrs.Next(card, t0 + days(3), 103, FsrsGrade::Good);
    EXPECT_EQ(back.nElapsedDays, 0);
    EXPECT_EQ(back.dStability, sameDay.dStability);
    EXPECT_EQ(back.dDifficulty, sameDay.dDifficulty);
    EXPECT_EQ(back.nLastDay, 103);
    EXPECT_EQ(back.nDueDay, sameDay.nDueDay);
}

} // namespace
