/*
 * Computes how one answer changes the memory of a pattern and on which day to ask again. Next
 * counts the days since the last answer, passes the old memory through NextMemory and turns the
 * new stability into a due day with ScheduledDays. The constructor checks the parameters and
 * derives the curve's constants from them once; the methods after it only read them.
 * FormatFsrsParameters and ParseFsrsParameters carry the same parameters to and from text.
 */
#include "Fsrs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <array>
#include <cmath>

namespace {

// The lower limit keeps stability above zero, where the divisions and negative powers below would
// break down. FsrsFit.cpp repeats both limits, and they have to agree.
constexpr double kStabilityMin = 0.001;
constexpr double kStabilityMax = 36500;

// JavaScript's Math.round for the figures a schedule has: halves up.
double RoundHalfUp(double x)
{
    // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
    return std::floor(x + 0.5);
}

} // namespace

const FsrsParameters kFsrs6Defaults = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                       0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                       1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
const FsrsParameters kFsrs6Lower = {0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
                                    0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0,   0.0, 0.1};
const FsrsParameters kFsrs6Upper = {100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
                                    5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8};

bool IsWithinFsrs6Bounds(const FsrsParameters& w)
{
    for (std::size_t i = 0; i < w.size(); ++i) {
        // Written as a negation so that NaN, which fails every comparison, counts as outside.
        if (!(w[i] >= kFsrs6Lower[i] && w[i] <= kFsrs6Upper[i]))
            return false;
    }
    return true;
}

std::string FormatFsrsParameters(const FsrsParameters& w)
{
    std::string text;
    for (std::size_t i = 0; i < w.size(); ++i) {
        char number[32];
        // Six significant digits are kept, so 1.23456789 reads back as 1.23457.
        std::snprintf(number, sizeof number, "%s%.6g", i ? " " : "", w[i]);
        text += number;
    }
    return text;
}

std::optional<FsrsParameters> ParseFsrsParameters(std::string_view text)
{
    FsrsParameters w{};
    std::size_t n = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view number = text.substr(0, end);
        // Takes the separating space along. Two spaces in a row therefore leave an empty number,
        // which is refused, while one space at the end passes.
        text.remove_prefix(std::min(end + 1, text.size()));
        double value = 0;
        const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The ptr test refuses trailing characters such as "0.2x", and the count test stops a
        // surplus number before it is written past the array.
        if (number.empty() || error != std::errc() || ptr != number.data() + number.size() || n == w.size())
            return std::nullopt;
        w[n++] = value;
    }
    if (n != w.size() || !IsWithinFsrs6Bounds(w))
        return std::nullopt;
    return w;
}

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

// Members are initialized in the header's order, and each line uses those before it. At a
// retention of 0.9 the interval factor is 1, so a stability of 10 days gives an interval of 10
// days.
Fsrs::Fsrs(double dRetention, const FsrsParameters& w)
    : m_w(IsWithinFsrs6Bounds(w) ? w : kFsrs6Defaults)
    , m_dDecay(-m_w[20])
    , m_dFactor(std::pow(0.9, 1 / m_dDecay) - 1) // recall is 90% after one stability
    , m_dRetention(dRetention > 0 && dRetention <= 1 ? dRetention : kDefaultRetention)
    , m_dIntervalFactor((std::pow(m_dRetention, 1 / m_dDecay) - 1) / m_dFactor)
{
}

double Fsrs::ForgettingCurve(double dElapsedDays, double dStability) const
{
    return std::pow(1 + m_dFactor * dElapsedDays / dStability, m_dDecay);
}

double Fsrs::InitDifficulty(int nGrade) const
{
    // Not clamped here: with the defaults, Easy gives about -4.77. The first answer clamps it, but
    // the reversion in NextMemory uses the raw value.
    return m_w[4] - std::exp(m_w[5] * (nGrade - 1)) + 1;
}

FsrsMemory Fsrs::NextMemory(const FsrsMemory* pLast, int nElapsedDays, FsrsGrade grade) const
{
    const int g = static_cast<int>(grade);
    if (!pLast)
        return {m_w[g - 1], std::clamp(InitDifficulty(g), 1.0, 10.0)};
    const double s = pLast->dStability;
    const double d = pLast->dDifficulty;
    double next;
    if (nElapsedDays <= 0) {
        // The same day: memory grows little, and only a miss lowers it.
        const double gain = std::exp(m_w[17] * (g - 3 + m_w[18])) * std::pow(s, -m_w[19]);
        // With the defaults and a stability of 1, Hard has a gain of about 0.61, which is raised
        // to 1, while Again keeps its 0.36.
        next = s * (g >= 2 ? std::max(gain, 1.0) : gain);
    } else {
        const double r = ForgettingCurve(nElapsedDays, s);
        if (grade == FsrsGrade::Again) {
            const double forget = m_w[11] * std::pow(d, -m_w[12]) * (std::pow(s + 1, m_w[13]) - 1)
                * std::exp((1 - r) * m_w[14]);
            // The divisor is at least 1 inside the allowed ranges, so this cap keeps a miss from
            // raising stability.
            next = std::min(forget, s / std::exp(m_w[17] * m_w[18]));
        } else {
            const double hard = grade == FsrsGrade::Hard ? m_w[15] : 1;
            const double easy = grade == FsrsGrade::Easy ? m_w[16] : 1;
            next = s
                * (1
                   + std::exp(m_w[8]) * (11 - d) * std::pow(s, -m_w[9]) * (std::exp((1 - r) * m_w[10]) - 1)
                       * hard * easy);
        }
    }
    // Difficulty moves with the grade, less near 10, and reverts a little
    // towards an Easy first answer's.
    const double damped = d - m_w[6] * (g - 3) * (10 - d) / 9;
    // With the defaults, Again at difficulty 5 gives a damped value of about 8.36; Good leaves it
    // at 5.
    const double reverted = m_w[7] * (InitDifficulty(4) - damped) + damped;
    return {std::clamp(next, kStabilityMin, kStabilityMax), std::clamp(reverted, 1.0, 10.0)};
}

double Fsrs::IntervalDays(double dStability) const
{
    return dStability * m_dIntervalFactor;
}

int Fsrs::ScheduledDays(double dStability) const
{
    const double days = RoundHalfUp(IntervalDays(dStability));
    // Clamped while still a double, so that the cast cannot overflow.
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
    // First answers and misses on the same day are no lapses.
    if (!bNew && nElapsed > 0 && grade == FsrsGrade::Again)
        ++next.nLapses;
    next.state = FsrsState::Review;
    next.lastReview = time;
    // A clock set back: the answer counts on the last one's day.
    next.nLastDay = bNew ? nDay : std::max(nDay, card.nLastDay);
    // A first Good on day 100 has stability 2.3065 and, at the default retention, falls due on day
    // 102.
    next.nDueDay = next.nLastDay + next.nScheduledDays;
    return next;
}

double Fsrs::Retrievability(const FsrsCard& card, long long nDay) const
{
    // Returning early also avoids dividing by a new card's stability of 0.
    if (card.nReps == 0)
        return 0;
    const long long nElapsed = std::max(0LL, nDay - card.nLastDay);
    return nElapsed == 0 ? 1 : ForgettingCurve(static_cast<double>(nElapsed), card.dStability);
}
