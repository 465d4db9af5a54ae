#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <span>
#include <string_view>

// The FSRS-6 scheduler with its default parameters, no fuzz and whole
// learner's days, computing answer by answer what FSRS's Rust reference
// (fsrs-rs, as its next_states gives them) computes: answers on an earlier
// day use the long-term terms, answers on the day of the last one FSRS-6's
// same-day terms.

// An answer's grade, as the reference numbers them.
enum class FsrsGrade : int
{
    Again = 1,
    Hard = 2,
    Good = 3,
    Easy = 4,
};

// The reference's card states. Every answer moves a card to Review: the
// schedule keeps no learning steps; the others keep the names and numbers.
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

// The memory of one pattern, as the reference's memory state.
struct FsrsMemory
{
    double dStability = 0;
    double dDifficulty = 0;

    bool operator==(const FsrsMemory&) const = default;
};

// What the scheduler knows of one pattern.
struct FsrsCard
{
    double dStability = 0;
    double dDifficulty = 0;
    int nElapsedDays = 0; // learner's days from the answer before to the last one
    int nScheduledDays = 0; // learner's days from the last answer to the due day
    int nReps = 0;
    int nLapses = 0; // Again answers on a later day than the answer before
    FsrsState state = FsrsState::New;
    std::optional<std::chrono::sys_seconds> lastReview;
    long long nLastDay = 0; // the learner's day of the last answer
    long long nDueDay = 0; // the learner's day the next review is due on

    bool operator==(const FsrsCard&) const = default;
};

// FSRS-6's 21 parameters.
using FsrsParameters = std::array<double, 21>;

// FSRS-6's defaults, fitted by its authors to many learners' flashcards.
extern const FsrsParameters kFsrs6Defaults;
// The range FSRS-6 allows each parameter.
extern const FsrsParameters kFsrs6Lower;
extern const FsrsParameters kFsrs6Upper;

// Whether every parameter is a number inside its range.
bool IsWithinFsrs6Bounds(const FsrsParameters& w);

// The parameters as the settings keep them: 21 numbers separated by single
// spaces ("0.212 1.2931 ..."), and back; nullopt for text that is not 21
// numbers inside FSRS-6's ranges.
std::string FormatFsrsParameters(const FsrsParameters& w);
std::optional<FsrsParameters> ParseFsrsParameters(std::string_view text);

class Fsrs
{
public:
    static constexpr double kDefaultRetention = 0.9;
    static constexpr int kMaximumInterval = 36500;

    // dRetention is the share of reviews the learner wants to recall, in (0, 1];
    // anything outside falls back to the default.
    // The parameters are FSRS-6's defaults unless the learner's own fitted
    // ones are given; values outside FSRS-6's ranges make the defaults.
    explicit Fsrs(double dRetention = kDefaultRetention, const FsrsParameters& w = kFsrs6Defaults);

    // The memory after one answer given nElapsedDays learner's days after the
    // last one (0: on its day); pLast is null for the first answer.
    FsrsMemory NextMemory(const FsrsMemory* pLast, int nElapsedDays, FsrsGrade grade) const;

    // The days until recall falls to the retention, unrounded, as the
    // reference's interval; and as the schedule takes it: rounded to the
    // nearest day (halves up), at least 1 and at most 36,500.
    double IntervalDays(double dStability) const;
    int ScheduledDays(double dStability) const;

    // The card after one answer at `time`, on the learner's day nDay. An
    // answer on an earlier day than the last one (a clock set back) counts
    // as given on the last one's day.
    FsrsCard Next(const FsrsCard& card, std::chrono::sys_seconds time, long long nDay, FsrsGrade grade) const;

    // The chance of recalling the pattern on the learner's day nDay: 0 for a
    // new card.
    double Retrievability(const FsrsCard& card, long long nDay) const;

    double Retention() const { return m_dRetention; }
    const FsrsParameters& Parameters() const { return m_w; }

private:
    double ForgettingCurve(double dElapsedDays, double dStability) const;
    double InitDifficulty(int nGrade) const;

    FsrsParameters m_w;
    double m_dDecay;
    double m_dFactor;
    double m_dRetention;
    double m_dIntervalFactor; // days per day of stability
};
