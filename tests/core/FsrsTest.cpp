#include "FsrsFixture.h"
#include "review/Fsrs.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using std::chrono::sys_seconds;

TEST(FsrsTest, AgreesWithTsFsrsAnswerByAnswer)
{
    std::string strReference;
    const std::vector<ReferenceAnswer> answers = ReadFixture("fsrs-ts-fsrs-5.4.2.tsv", strReference);
    EXPECT_TRUE(strReference.starts_with("# ts-fsrs 5.4.2 ")) << strReference;

    std::map<std::string, FsrsCard> cards;
    for (const ReferenceAnswer& a : answers) {
        SCOPED_TRACE("fixture line " + std::to_string(a.nLine) + ", history " + a.strHistory);
        const Fsrs fsrs(a.dRetention);
        FsrsCard& card = cards[a.strHistory];
        card = fsrs.Next(card, a.time, static_cast<FsrsGrade>(a.nGrade));
        EXPECT_EQ(FormatUtcTime(card.due), FormatUtcTime(a.due));
        EXPECT_PRED2(NearReference, card.dStability, a.dStability);
        EXPECT_PRED2(NearReference, card.dDifficulty, a.dDifficulty);
        EXPECT_EQ(FsrsStateName(card.state), LowerCase(a.strState));
        EXPECT_EQ(card.nReps, a.nReps);
        EXPECT_EQ(card.nLapses, a.nLapses);
        EXPECT_EQ(card.nElapsedDays, a.nElapsedDays);
        EXPECT_EQ(card.nScheduledDays, a.nScheduledDays);
        ASSERT_TRUE(card.lastReview.has_value());
        EXPECT_EQ(*card.lastReview, a.lastReview);
        EXPECT_PRED2(NearReference, fsrs.Retrievability(card, a.probe), a.dRetrievability)
            << "at " << FormatUtcTime(a.probe);
    }
    // Enough varied histories to mean something.
    EXPECT_GE(answers.size(), 300u);
    EXPECT_GE(cards.size(), 60u);
}

TEST(FsrsTest, NewCardHasNoRetrievabilityAndFirstAnswersFollowTheGrades)
{
    const Fsrs fsrs;
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    EXPECT_EQ(fsrs.Retrievability(FsrsCard{}, t0), 0);
    EXPECT_EQ(FsrsStateName(FsrsCard{}.state), "new");

    // The first answer takes its stability from the grade's weight; each
    // grade's interval is at least one day more than the grade below's.
    struct Case
    {
        FsrsGrade grade;
        double dStability;
        int nDays;
    };
    const Case cases[] = {
        {FsrsGrade::Again, 0.212, 1},
        {FsrsGrade::Hard, 1.2931, 2},
        {FsrsGrade::Good, 2.3065, 3},
        {FsrsGrade::Easy, 8.2956, 8},
    };
    for (const Case& c : cases) {
        const FsrsCard card = fsrs.Next(FsrsCard{}, t0, c.grade);
        EXPECT_EQ(card.dStability, c.dStability);
        EXPECT_EQ(card.nScheduledDays, c.nDays);
        EXPECT_EQ(card.due, t0 + std::chrono::days(c.nDays));
        EXPECT_EQ(card.nLapses, 0); // Again on a new card is no lapse
        EXPECT_EQ(fsrs.Retrievability(card, t0), 1);
    }
}

TEST(FsrsTest, LowerRetentionGivesLongerIntervals)
{
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    int nPrevious = 0;
    for (double dRetention : {0.97, 0.9, 0.8, 0.7}) {
        const Fsrs fsrs(dRetention);
        const FsrsCard first = fsrs.Next(FsrsCard{}, t0, FsrsGrade::Easy);
        const FsrsCard card = fsrs.Next(first, first.due, FsrsGrade::Good);
        EXPECT_GT(card.nScheduledDays, nPrevious) << dRetention;
        nPrevious = card.nScheduledDays;
    }
    // Outside (0, 1] the default holds.
    EXPECT_EQ(Fsrs(0).Retention(), 0.9);
    EXPECT_EQ(Fsrs(1.5).Retention(), 0.9);
}

TEST(FsrsTest, AnswerBeforeTheLastReviewCountsAsTheSameDay)
{
    // A clock set back: the reference refuses such an answer, the schedule
    // takes it as a same-day repeat instead of stopping.
    const Fsrs fsrs;
    const sys_seconds t0 = FixtureTime("2024-03-10T08:00:00Z");
    const FsrsCard card =
        fsrs.Next(fsrs.Next(FsrsCard{}, t0, FsrsGrade::Good), t0 + std::chrono::days(3), FsrsGrade::Good);
    const FsrsCard back = fsrs.Next(card, t0, FsrsGrade::Good);
    const FsrsCard sameDay = fsrs.Next(card, t0 + std::chrono::days(3), FsrsGrade::Good);
    EXPECT_EQ(back.nElapsedDays, 0);
    EXPECT_EQ(back.dStability, sameDay.dStability);
    EXPECT_EQ(back.dDifficulty, sameDay.dDifficulty);
    EXPECT_EQ(back.nScheduledDays, sameDay.nScheduledDays);
}

} // namespace
