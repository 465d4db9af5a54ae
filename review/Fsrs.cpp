#include "Fsrs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The FSRS-6 default parameters.
constexpr std::array<double, 21> kW = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                       0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                       1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kStabilityMin = 0.001;
constexpr double kStabilityMax = 36500;
constexpr double kDecay = -kW[20];

// The forgetting curve's factor: recall is 90% after one stability.
double Factor()
{
    return std::pow(0.9, 1 / kDecay) - 1;
}

double ForgettingCurve(double dElapsedDays, double dStability)
{
    return std::pow(1 + Factor() * dElapsedDays / dStability, kDecay);
}

double InitDifficulty(int nGrade)
{
    return kW[4] - std::exp(kW[5] * (nGrade - 1)) + 1;
}

// JavaScript's Math.round for the figures a schedule has: halves up.
double RoundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

} // namespace

std::string_view FsrsStateName(FsrsState state)
{
    switch (state) {
    case FsrsState::New:
        return "new";
    case FsrsState::Learning:
        return "learning";
    case FsrsState::Review:
        return "review";
    case FsrsState::Relearning:
        return "relearning";
    }
    return "new";
}

Fsrs::Fsrs(double dRetention)
    : m_dRetention(dRetention > 0 && dRetention <= 1 ? dRetention : kDefaultRetention)
    , m_dIntervalFactor((std::pow(m_dRetention, 1 / kDecay) - 1) / Factor())
{
}

FsrsMemory Fsrs::NextMemory(const FsrsMemory* pLast, int nElapsedDays, FsrsGrade grade) const
{
    const int g = static_cast<int>(grade);
    if (!pLast)
        return {kW[g - 1], std::clamp(InitDifficulty(g), 1.0, 10.0)};
    const double s = pLast->dStability;
    const double d = pLast->dDifficulty;
    double next;
    if (nElapsedDays <= 0) {
        // The same day: memory grows little, and only a miss lowers it.
        const double gain = std::exp(kW[17] * (g - 3 + kW[18])) * std::pow(s, -kW[19]);
        next = s * (g >= 2 ? std::max(gain, 1.0) : gain);
    } else {
        const double r = ForgettingCurve(nElapsedDays, s);
        if (grade == FsrsGrade::Again) {
            const double forget =
                kW[11] * std::pow(d, -kW[12]) * (std::pow(s + 1, kW[13]) - 1) * std::exp((1 - r) * kW[14]);
            next = std::min(forget, s / std::exp(kW[17] * kW[18]));
        } else {
            const double hard = grade == FsrsGrade::Hard ? kW[15] : 1;
            const double easy = grade == FsrsGrade::Easy ? kW[16] : 1;
            next = s
                * (1
                   + std::exp(kW[8]) * (11 - d) * std::pow(s, -kW[9]) * (std::exp((1 - r) * kW[10]) - 1)
                       * hard * easy);
        }
    }
    // Difficulty moves with the grade, less near 10, and reverts a little
    // towards an Easy first answer's.
    const double damped = d - kW[6] * (g - 3) * (10 - d) / 9;
    const double reverted = kW[7] * (InitDifficulty(4) - damped) + damped;
    return {std::clamp(next, kStabilityMin, kStabilityMax), std::clamp(reverted, 1.0, 10.0)};
}

double Fsrs::IntervalDays(double dStability) const
{
    return dStability * m_dIntervalFactor;
}

int Fsrs::ScheduledDays(double dStability) const
{
    const double days = RoundHalfUp(IntervalDays(dStability));
    return static_cast<int>(std::clamp(days, 1.0, static_cast<double>(kMaximumInterval)));
}

FsrsCard Fsrs::Next(const FsrsCard& card, std::chrono::sys_seconds time, long long nDay,
                    FsrsGrade grade) const
{
    const bool bNew = card.nReps == 0;
    const long long nElapsed = bNew ? 0 : std::max(0LL, nDay - card.nLastDay);
    const FsrsMemory last{card.dStability, card.dDifficulty};
    const FsrsMemory memory =
        NextMemory(bNew ? nullptr : &last, static_cast<int>(std::min<long long>(nElapsed, 1 << 30)), grade);

    FsrsCard next = card;
    next.dStability = memory.dStability;
    next.dDifficulty = memory.dDifficulty;
    next.nElapsedDays = static_cast<int>(std::min<long long>(nElapsed, 1 << 30));
    next.nScheduledDays = ScheduledDays(memory.dStability);
    next.nReps = card.nReps + 1;
    if (!bNew && nElapsed > 0 && grade == FsrsGrade::Again)
        ++next.nLapses;
    next.state = FsrsState::Review;
    next.lastReview = time;
    // A clock set back: the answer counts on the last one's day.
    next.nLastDay = bNew ? nDay : std::max(nDay, card.nLastDay);
    next.nDueDay = next.nLastDay + next.nScheduledDays;
    return next;
}

std::span<const double> Fsrs::Parameters() const
{
    return kW;
}

double Fsrs::Retrievability(const FsrsCard& card, long long nDay) const
{
    if (card.nReps == 0)
        return 0;
    const long long nElapsed = std::max(0LL, nDay - card.nLastDay);
    return nElapsed == 0 ? 1 : ForgettingCurve(static_cast<double>(nElapsed), card.dStability);
}
