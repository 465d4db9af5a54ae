#include "Fsrs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

// Every formula below keeps the reference's order of operations and its
// rounding to 8 decimals, step for step: a different order changes the last
// bits, and a rounding step then lands on the other side now and then.

namespace {

using std::chrono::days;
using std::chrono::sys_seconds;

// The FSRS-6 default parameters (those of ts-fsrs 5.2.0 and later).
constexpr std::array<double, 21> kW = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                       0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                       1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kStabilityMin = 0.001;
constexpr double kStabilityMax = 36500;

// 1 when v's sign bit is set, else 0, as a number: no branch to mispredict.
inline double SignBit(double v)
{
    return static_cast<double>(std::bit_cast<std::uint64_t>(v) >> 63);
}

// JavaScript's Math.round: the nearest integer, halves towards +infinity, a
// zero with the argument's sign. It runs a dozen times an answer, so it is
// made of truncations and sign bits: std::ceil is a call on plain x86-64,
// and a branch on which side of a half x lies is mispredicted half the time.
inline double JsRound(double x)
{
    // Nearly every figure: x + 0.5 is exact here (0.49999999999999994, the
    // one value where it is not, lies below), and truncation is floor.
    if (x >= 0.5 && x < 4503599627370496.0) // 2^52
        return static_cast<double>(static_cast<long long>(x + 0.5));
    if (!(std::fabs(x) < 4503599627370496.0)) // whole already, or not a number
        return x;
    const double whole = static_cast<double>(static_cast<long long>(x));
    const double up = whole + SignBit(0.0 - (x - whole)); // x - whole is exact
    // Down again when x lies below up - 0.5 (exact); a difference that is
    // not exact still has the right sign. A result of 0 takes x's sign; any
    // other result has it already.
    return std::copysign(up - SignBit(x - (up - 0.5)), x);
}

inline double RoundTo8(double x)
{
    return JsRound(x * 1e8) / 1e8;
}

inline double Clamp(double x, double dMin, double dMax)
{
    return std::min(std::max(x, dMin), dMax);
}

// Number.prototype.toFixed(8) read back as a number, without the locale a
// C formatting function would follow. The two differ from the value only
// for stabilities that no answer makes (every one the scheduler makes is
// already rounded to 8 decimals), and std::to_chars's exact decimal
// rounding matches toFixed but for exact ties.
double ToFixed8(double x)
{
    char text[400]; // the longest fixed form of a double with 8 decimals
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 8);
    double value = x;
    std::from_chars(text, end.ptr, value);
    return value;
}

constexpr double kDecay = -kW[20];

double Factor()
{
    return RoundTo8(std::exp(1.0 / kDecay * std::log(0.9)) - 1);
}

double InitDifficulty(FsrsGrade grade)
{
    return RoundTo8(kW[4] - std::exp((static_cast<int>(grade) - 1) * kW[5]) + 1);
}

double NextDifficulty(double d, FsrsGrade grade, double easyInit)
{
    // Good moves nothing before the reversion: d + (-0) is d.
    double damped = d;
    if (grade != FsrsGrade::Good) {
        const double delta = -kW[6] * (static_cast<int>(grade) - 3);
        damped = d + RoundTo8(delta * (10 - d) / 9);
    }
    return Clamp(RoundTo8(kW[7] * easyInit + (1 - kW[7]) * damped), 1, 10);
}

int CalendarDay(sys_seconds t)
{
    return static_cast<int>(std::chrono::floor<days>(t).time_since_epoch().count());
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
    , m_dFactor(Factor())
    , m_dEasyInitDifficulty(InitDifficulty(FsrsGrade::Easy))
{
    m_dIntervalModifier = RoundTo8((std::pow(m_dRetention, 1 / kDecay) - 1) / m_dFactor);
}

double Fsrs::ForgettingCurve(double dElapsedDays, double dStability) const
{
    // No time passed: the power of 1 is 1 on every system, and the costly call is spared.
    if (dElapsedDays == 0)
        return 1;
    return RoundTo8(std::pow(1 + m_dFactor * dElapsedDays / dStability, kDecay));
}

inline int Fsrs::NextInterval(double dStability) const
{
    const double interval = std::min(std::max(1.0, JsRound(dStability * m_dIntervalModifier)),
                                     static_cast<double>(kMaximumInterval));
    return static_cast<int>(interval);
}

FsrsCard Fsrs::Next(const FsrsCard& card, sys_seconds time, FsrsGrade grade) const
{
    const bool bNew = card.state == FsrsState::New;
    int nElapsed = 0;
    if (!bNew && card.lastReview)
        nElapsed = std::max(0, CalendarDay(time) - CalendarDay(*card.lastReview));

    const double d = card.dDifficulty;
    const double s = card.dStability;
    const bool bFirst = d == 0 && s == 0;

    // The interval of each grade bounds the next one's from below, so a grade
    // needs the stabilities of Again, Hard and the grades between.
    const int nGrade = static_cast<int>(grade);
    const int nNeeded = std::max(nGrade, 2);
    std::array<double, 4> stability{};
    std::array<int, 4> interval{};
    if (bFirst) {
        for (int g = 1; g <= nNeeded; ++g) {
            stability[g - 1] = std::max(kW[g - 1], 0.1);
            interval[g - 1] = NextInterval(stability[g - 1]);
        }
    } else {
        const double r = ForgettingCurve(nElapsed, s);
        // Shared by Hard, Good and Easy, whose factors follow it; none on the
        // day of the last review, where the last factor is exactly 0.
        const double gain =
            r == 1 ? 0 : std::exp(kW[8]) * (11 - d) * std::pow(s, -kW[9]) * (std::exp((1 - r) * kW[10]) - 1);
        const double factors[4][2] = {{1, 1}, {kW[15], 1}, {1, 1}, {1, kW[16]}};
        for (int g = 2; g <= nNeeded; ++g) {
            stability[g - 1] = RoundTo8(
                Clamp(s * (1 + gain * factors[g - 1][0] * factors[g - 1][1]), kStabilityMin, kStabilityMax));
            interval[g - 1] = NextInterval(stability[g - 1]);
        }
        // Again's stability never exceeds `bound`. When even that gives a
        // shorter interval than Hard's, or Hard's is the shortest there is,
        // Again's own figure changes no other grade's interval, and the three
        // powers it costs are spared.
        const double bound = std::max(RoundTo8(s), kStabilityMin);
        stability[0] = bound;
        interval[0] = NextInterval(bound);
        if (grade == FsrsGrade::Again || (interval[0] >= interval[1] && interval[1] > 1)) {
            const double forget = RoundTo8(Clamp(kW[11] * std::pow(d, -kW[12]) * (std::pow(s + 1, kW[13]) - 1)
                                                     * std::exp((1 - r) * kW[14]),
                                                 kStabilityMin, kStabilityMax));
            stability[0] = std::min(bound, forget);
            interval[0] = NextInterval(stability[0]);
        }
    }

    int nInterval = std::min(interval[0], interval[1]);
    for (int g = 2; g <= nGrade; ++g)
        nInterval = std::max(interval[g - 1], nInterval + 1);

    FsrsCard next = card;
    next.dStability = stability[nGrade - 1];
    next.dDifficulty =
        bFirst ? Clamp(InitDifficulty(grade), 1, 10) : NextDifficulty(d, grade, m_dEasyInitDifficulty);
    next.nElapsedDays = nElapsed;
    next.nScheduledDays = nInterval;
    next.nReps = card.nReps + 1;
    if (!bNew && grade == FsrsGrade::Again)
        ++next.nLapses;
    next.state = FsrsState::Review;
    next.lastReview = time;
    next.due = time + days(nInterval);
    return next;
}

double Fsrs::Retrievability(const FsrsCard& card, sys_seconds now) const
{
    if (card.state == FsrsState::New)
        return 0;
    const long long nDays = card.lastReview
        ? std::max<long long>(std::chrono::floor<days>(now - *card.lastReview).count(), 0)
        : 0;
    return ForgettingCurve(static_cast<double>(nDays), ToFixed8(card.dStability));
}
