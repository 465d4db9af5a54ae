#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The FSRS-6 scheduler, computing answer by answer what ts-fsrs 5.4.2 computes
// with fuzz and short-term steps switched off: every answer schedules the next
// review whole days later, and the figures round where the reference rounds,
// so that a schedule replayed here and there agrees.

// An answer's grade, as the reference numbers them.
enum class FsrsGrade : int
{
    Again = 1,
    Hard = 2,
    Good = 3,
    Easy = 4,
};

// The reference's card states. Long-term scheduling moves a card from New
// straight to Review; the others are the reference's learning steps, kept so
// the numbers and names stay the reference's.
enum class FsrsState : int
{
    New = 0,
    Learning = 1,
    Review = 2,
    Relearning = 3,
};

// The reference's name of a state in lower case ("new", "review"), as
// zettelkram-check prints it.
std::string_view FsrsStateName(FsrsState state);

// What the scheduler knows of one pattern, field for field the reference's card.
struct FsrsCard
{
    std::chrono::sys_seconds due{};
    double dStability = 0;
    double dDifficulty = 0;
    int nElapsedDays = 0; // UTC calendar days from the review before to the last one
    int nScheduledDays = 0; // days from the last review to the due time
    int nReps = 0;
    int nLapses = 0; // Again answers given in state Review
    FsrsState state = FsrsState::New;
    std::optional<std::chrono::sys_seconds> lastReview;

    bool operator==(const FsrsCard&) const = default;
};

class Fsrs
{
public:
    static constexpr double kDefaultRetention = 0.9;
    static constexpr int kMaximumInterval = 36500;

    // dRetention is the share of reviews the learner wants to recall, in (0, 1];
    // anything outside falls back to the default, as the reference's
    // parameter generator does for 0.
    explicit Fsrs(double dRetention = kDefaultRetention);

    // The card after one answer at `time`. An answer earlier than the card's
    // last review counts as given on its day: the reference refuses it, and a
    // clock set back must not stop the schedule.
    FsrsCard Next(const FsrsCard& card, std::chrono::sys_seconds time, FsrsGrade grade) const;

    // The chance of recalling the pattern at `now`, as the reference's
    // get_retrievability(card, now, false): 0 for a new card, whole days by the
    // clock since the last review (not calendar days as Next counts).
    double Retrievability(const FsrsCard& card, std::chrono::sys_seconds now) const;

    double Retention() const { return m_dRetention; }

private:
    int NextInterval(double dStability) const;
    double ForgettingCurve(double dElapsedDays, double dStability) const;

    double m_dRetention;
    double m_dFactor; // of the forgetting curve
    double m_dEasyInitDifficulty;
    double m_dIntervalModifier;
};
