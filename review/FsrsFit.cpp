/*
 * Fits the scheduler's 21 parameters to a learner's own answers. FitHistoriesFromLog turns the log
 * into one history of grades and day gaps per word, MakeFitItems picks and weights the answers
 * worth predicting, and FitFsrsParameters moves the parameters to lower the weighted log loss of
 * those predictions. Loss replays the histories through Model, in doubles for the loss alone or in
 * Dual numbers for its gradient too. Items point to histories and answers by index, so the
 * histories have to keep their order between these steps.
 */
#include "FsrsFit.h"

#include "grammar/WordHash.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::size_t kN = 21;
constexpr double kStabilityMin = 0.001;
constexpr double kStabilityMax = 36500;

// A number with its derivatives by the 21 parameters, so that one replay of
// the answers gives the loss and its gradient.
struct Dual
{
    double v = 0;
    std::array<double, kN> d{};

    Dual() = default;
    // A plain number is a constant, so its derivatives all stay zero.
    Dual(double value) : v(value) { }
    static Dual Param(double value, std::size_t i)
    {
        Dual x(value);
        // A parameter changes one for one with itself and not with the others; every gradient
        // grows from these seeds.
        x.d[i] = 1;
        return x;
    }
};

Dual operator+(const Dual& a, const Dual& b)
{
    Dual r(a.v + b.v);
    for (std::size_t i = 0; i < kN; ++i)
        r.d[i] = a.d[i] + b.d[i];
    return r;
}
Dual operator-(const Dual& a, const Dual& b)
{
    Dual r(a.v - b.v);
    for (std::size_t i = 0; i < kN; ++i)
        r.d[i] = a.d[i] - b.d[i];
    return r;
}
Dual operator*(const Dual& a, const Dual& b)
{
    Dual r(a.v * b.v);
    // The product rule.
    for (std::size_t i = 0; i < kN; ++i)
        r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}
Dual operator/(const Dual& a, const Dual& b)
{
    Dual r(a.v / b.v);
    const double inv = 1 / b.v;
    for (std::size_t i = 0; i < kN; ++i)
        r.d[i] = (a.d[i] - r.v * b.d[i]) * inv;
    return r;
}
// f(a) with f'(a): the chain rule once.
Dual Chain(const Dual& a, double value, double slope)
{
    Dual r(value);
    for (std::size_t i = 0; i < kN; ++i)
        r.d[i] = slope * a.d[i];
    return r;
}
Dual exp(const Dual& a)
{
    const double e = std::exp(a.v);
    return Chain(a, e, e);
}
Dual log(const Dual& a)
{
    return Chain(a, std::log(a.v), 1 / a.v);
}
// a^b for a > 0.
Dual pow(const Dual& a, const Dual& b)
{
    // Base and exponent may both depend on the parameters, as in s to the power of -w[9]; going
    // through the logarithm gives the derivatives of both.
    return exp(b * log(a));
}

// The double versions let the templates below call exp, log and pow by the same names for either
// number type.
double exp(double a)
{
    return std::exp(a);
}
double log(double a)
{
    return std::log(a);
}
double pow(double a, double b)
{
    return std::pow(a, b);
}
// Branches compare plain values through this function, since Dual has no comparison operators.
double Value(double a)
{
    return a;
}
double Value(const Dual& a)
{
    return a.v;
}

// At a limit the result is a constant, so no gradient flows through a clamped value. NaN fails
// both comparisons and passes through, which lets the caller notice it in the loss.
template <typename T>
T Clamp(const T& x, double lo, double hi)
{
    return Value(x) < lo ? T(lo) : Value(x) > hi ? T(hi) : x;
}

// Returns the smaller argument whole, so its derivatives come along with its value.
template <typename T>
T Min(const T& a, const T& b)
{
    return Value(b) < Value(a) ? b : a;
}

// FSRS-6's memory of one pattern, answer by answer, as its reference
// optimizer computes it.
template <typename T>
struct Model
{
    // Only a reference: the array has to outlive the model. Decay and factor below are computed
    // from it in order of declaration, factor from decay.
    const std::array<T, kN>& w;
    T decay = T(0) - w[20];
    // Chosen so that Recall gives 0.9 when the days equal the stability.
    T factor = pow(T(0.9), T(1) / decay) - T(1);

    T InitDifficulty(int nGrade) const { return w[4] - exp(w[5] * T(nGrade - 1)) + T(1); }

    T Recall(double dDays, const T& s) const { return pow(T(1) + factor * T(dDays) / s, decay); }

    // Walks one pattern's answers; item(j, recall) is called for every answer
    // given on a later day, with the chance of recall predicted before it.
    template <typename Fn>
    void Replay(const FitHistory& history, Fn&& item) const
    {
        // The steps mirror Fsrs::NextMemory. Parameters are fitted with this copy and used with
        // that one, so the formulas have to change together.
        if (history.empty())
            return;
        // The grade indexes the first four parameters as starting stabilities, so it is forced
        // into 1 to 4.
        const int g0 = std::clamp<int>(history[0].nGrade, 1, 4);
        T s = w[g0 - 1];
        T d = Clamp(InitDifficulty(g0), 1, 10);
        // Left unclamped on purpose of the formula: it is the target that difficulty reverts to,
        // the same for every answer.
        const T d4 = InitDifficulty(4);
        for (std::size_t j = 1; j < history.size(); ++j) {
            const int g = std::clamp<int>(history[j].nGrade, 1, 4);
            const double t = history[j].nDays;
            T next;
            // An answer on the same day updates the memory but is not reported to item, so it is
            // never scored as a prediction.
            if (t == 0) {
                T sinc = exp(w[17] * (T(g - 3) + w[18])) * pow(s, T(0) - w[19]);
                // The raised gain is a constant, so the same-day parameters get no gradient from
                // this step's gain.
                if (g >= 2 && Value(sinc) < 1)
                    sinc = T(1);
                next = s * sinc;
            } else {
                const T r = Recall(t, s);
                // Reported before the state is updated, so the prediction knows only the answers
                // before this one.
                item(j, r);
                if (g == 1) {
                    const T failed = w[11] * pow(d, T(0) - w[12]) * (pow(s + T(1), w[13]) - T(1))
                        * exp((T(1) - r) * w[14]);
                    next = Min(failed, s / exp(w[17] * w[18]));
                } else {
                    const T hard = g == 2 ? w[15] : T(1);
                    const T easy = g == 4 ? w[16] : T(1);
                    next = s
                        * (exp(w[8]) * (T(11) - d) * pow(s, T(0) - w[9]) * (exp((T(1) - r) * w[10]) - T(1))
                               * hard * easy
                           + T(1));
                }
            }
            T nd = d + (T(0) - w[6] * T(g - 3)) * (T(10) - d) / T(9);
            // Difficulty is computed from the old d, as the stability above was; s and d are
            // replaced only after both results are known.
            nd = w[7] * d4 + (T(1) - w[7]) * nd;
            d = Clamp(nd, 1, 10);
            s = Clamp(next, kStabilityMin, kStabilityMax);
        }
    }
};

// The items of each history, by answer, with their weights.
std::vector<std::vector<std::pair<std::uint32_t, double>>> ItemsByHistory(std::size_t nHistories,
                                                                          const FitItems& items)
{
    std::vector<std::vector<std::pair<std::uint32_t, double>>> by(nHistories);
    for (const FitItems::Item& item : items.vecItems)
        by[item.nHistory].emplace_back(item.nAnswer, item.dWeight);
    // Loss moves forward through each list only once, which needs the items in answer order.
    for (auto& v : by)
        std::sort(v.begin(), v.end());
    return by;
}

using ItemLists = std::vector<std::vector<std::pair<std::uint32_t, double>>>;

// The weighted loss over the histories named (all when null), divided by
// dWeightSum.
template <typename T>
T Loss(const std::vector<FitHistory>& vecHistories, const ItemLists& by, double dWeightSum,
       const std::array<T, kN>& w, const std::vector<std::uint32_t>* pOnly = nullptr)
{
    // The model refers to w, which the caller keeps alive throughout.
    const Model<T> model{w};
    T sum(0);
    const std::size_t n = pOnly ? pOnly->size() : vecHistories.size();
    for (std::size_t k0 = 0; k0 < n; ++k0) {
        const std::size_t h = pOnly ? (*pOnly)[k0] : k0;
        const auto& items = by[h];
        // Without items a history cannot add to the loss, so its replay is saved.
        if (items.empty())
            continue;
        std::size_t k = 0;
        model.Replay(vecHistories[h], [&](std::size_t j, const T& r) {
            // Replay reports answers in rising order, so one cursor is enough. An answer without
            // an item still shapes the memory but adds no loss.
            while (k < items.size() && items[k].first < j)
                ++k;
            if (k == items.size() || items[k].first != j)
                return;
            // Hard, Good and Easy all count as recalled; only Again is a failure.
            const double y = vecHistories[h][j].nGrade > 1 ? 1 : 0;
            // Keeps the logarithms finite: a completely wrong prediction costs about 16.1 times
            // its weight instead of infinity.
            const T p = Clamp(r, 1e-7, 1 - 1e-7);
            sum = sum - T(items[k].second) * (y > 0 ? log(p) : log(T(1) - p));
        });
    }
    return sum / T(dWeightSum);
}

} // namespace

FitLog FitHistoriesFromLog(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                           const LocalDayOf& fnDay, std::chrono::sys_seconds now)
{
    struct Answer
    {
        std::chrono::sys_seconds time;
        std::uint8_t nGrade;
    };
    struct TakeBack
    {
        std::uint32_t nWord;
        std::chrono::sys_seconds miss;
    };
    // Numbers the words in order of first appearance; the number is the word's index in
    // vecAnswers.
    std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> mapWords;
    std::vector<std::vector<Answer>> vecAnswers;
    std::vector<TakeBack> vecTakeBacks;
    read([&](std::size_t, const ReviewLogLine& line) {
        // Lines dated after `now` are left out, take-backs included.
        if (line.time > now)
            return;
        auto it = mapWords.find(line.word);
        if (it == mapWords.end()) {
            it =
                mapWords.emplace(std::string(line.word), static_cast<std::uint32_t>(vecAnswers.size())).first;
            vecAnswers.emplace_back();
        }
        // Take-backs are set aside until all lines are read, so they find their miss wherever it
        // stands in the log.
        if (line.takesBack)
            vecTakeBacks.push_back({it->second, *line.takesBack});
        else
            vecAnswers[it->second].push_back({line.time, static_cast<std::uint8_t>(line.grade)});
    });
    // A stable sort keeps answers of the same second in log order.
    for (std::vector<Answer>& answers : vecAnswers)
        std::stable_sort(answers.begin(), answers.end(),
                         [](const Answer& a, const Answer& b) { return a.time < b.time; });
    for (const TakeBack& takeBack : vecTakeBacks) {
        for (Answer& answer : vecAnswers[takeBack.nWord]) {
            // A miss taken back becomes Good rather than vanishing, so the day still counts as an
            // answer. Each take-back changes one miss at most; a second one for the same time
            // finds the next, and one without a match changes nothing.
            if (answer.time == takeBack.miss && answer.nGrade == 1) {
                answer.nGrade = 3;
                break;
            }
        }
    }
    FitLog log;
    LearnerDayCache days(fnDay);
    for (const std::vector<Answer>& answers : vecAnswers) {
        // A word known only from a take-back has no answers and gives no history.
        if (answers.empty())
            continue;
        FitHistory history;
        history.reserve(answers.size());
        long long nDayBefore = days(answers.front().time);
        for (const Answer& answer : answers) {
            const long long nDay = days(answer.time);
            // Stores the gap to the answer before: days 10, 10 and 13 become 0, 0 and 3. The first
            // gap is 0, and a day that runs backwards also counts as 0.
            history.push_back({answer.nGrade, static_cast<std::uint32_t>(std::max(0LL, nDay - nDayBefore))});
            nDayBefore = nDay;
        }
        log.nAnswers += history.size();
        log.vecHistories.push_back(std::move(history));
    }
    return log;
}

FitItems MakeFitItems(const std::vector<FitHistory>& vecHistories)
{
    struct Candidate
    {
        std::uint32_t nHistory;
        std::uint32_t nAnswer;
        std::uint64_t nSinceFirst;
    };
    std::vector<Candidate> candidates;
    // The first grade and the first interval of each history, which the
    // reference groups its first reviews by.
    std::map<std::pair<int, std::uint32_t>, std::size_t> firstGroups;
    std::vector<std::pair<int, std::uint32_t>> vecFirst(vecHistories.size(), {0, 0});
    for (std::uint32_t h = 0; h < vecHistories.size(); ++h) {
        const FitHistory& history = vecHistories[h];
        // Days from the history's first answer: gaps of 0, 0, 3 and 5 give two candidates, at 3
        // and at 8 days.
        std::uint64_t nSince = 0;
        bool bFirstSeen = false;
        for (std::uint32_t j = 1; j < history.size(); ++j) {
            nSince += history[j].nDays;
            if (history[j].nDays == 0)
                continue;
            candidates.push_back({h, j, nSince});
            if (!bFirstSeen) {
                bFirstSeen = true;
                // Only the first gap that is not zero decides the group, however many same-day
                // answers came before it.
                vecFirst[h] = {history[0].nGrade, history[j].nDays};
                ++firstGroups[vecFirst[h]];
            }
        }
    }
    // Rare first intervals are left out: of each first grade, the smallest
    // groups (longest intervals first among equals) up to 5% of its first
    // reviews (20 at least), and any group of fewer than 6.
    std::map<int, std::vector<std::pair<std::size_t, std::uint32_t>>> byGrade;
    for (const auto& [key, count] : firstGroups)
        byGrade[key.first].push_back({count, key.second});
    std::map<std::pair<int, std::uint32_t>, bool> removed;
    for (auto& [grade, groups] : byGrade) {
        std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
            // Keys are unique within a grade, so there are no ties left and the order is fully
            // determined.
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        std::size_t nTotal = 0;
        for (const auto& g : groups)
            nTotal += g.first;
        std::size_t nRemoved = 0;
        for (const auto& [count, days] : groups) {
            // With 1000 first reviews in groups of 10, 15, 30 and 945 the limit is 50: the first
            // two go, and 30 stays because it would bring the sum to 55. A grade with fewer than
            // 20 first reviews loses all its groups.
            if (nRemoved + count >= std::max<std::size_t>(20, nTotal / 20)) {
                if (count < 6)
                    removed[{grade, days}] = true;
            } else {
                nRemoved += count;
                removed[{grade, days}] = true;
            }
        }
    }
    // A removed group takes all candidates of its histories along, not just their first reviews.
    std::erase_if(candidates, [&](const Candidate& c) { return removed.count(vecFirst[c.nHistory]) != 0; });
    // Weights follow this order, so it has to come before the loop below. The stable sort keeps
    // ties in history order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.nSinceFirst < b.nSinceFirst; });
    FitItems items;
    items.vecItems.reserve(candidates.size());
    const double n = static_cast<double>(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double x = static_cast<double>(i) / n;
        // Rises from 0.25 towards 1 along a cubic curve. Four candidates get about 0.25, 0.26,
        // 0.34 and 0.57, so answers late in a history's life weigh most.
        const double weight = 0.25 + 0.75 * x * x * x;
        items.vecItems.push_back({candidates[i].nHistory, candidates[i].nAnswer, weight});
        items.dWeightSum += weight;
    }
    return items;
}

double FitLogLoss(const std::vector<FitHistory>& vecHistories, const FitItems& items, const FsrsParameters& w)
{
    // With nothing to predict there is no mean to take; infinity compares as worse than any finite
    // loss.
    if (items.vecItems.empty())
        return std::numeric_limits<double>::infinity();
    return Loss<double>(vecHistories, ItemsByHistory(vecHistories.size(), items), items.dWeightSum, w);
}

FitOutcome FitFsrsParameters(const std::vector<FitHistory>& vecHistories, const FsrsParameters& start,
                             const FitProgress& progress)
{
    FitOutcome outcome;
    // Only a successful fit replaces this value, so every other outcome hands back the starting
    // parameters.
    outcome.w = start;
    const FitItems items = MakeFitItems(vecHistories);
    outcome.nItems = items.vecItems.size();
    if (items.vecItems.size() < kFitMinimumItems) {
        outcome.status = FitOutcome::Status::TooFewAnswers;
        return outcome;
    }
    const auto by = ItemsByHistory(vecHistories.size(), items);
    FsrsParameters x = start;
    // The search needs a start inside the ranges, whereas the loss to beat is measured with
    // `start` as it was given.
    for (std::size_t i = 0; i < kN; ++i)
        x[i] = std::clamp(x[i], kFsrs6Lower[i], kFsrs6Upper[i]);
    outcome.dLossBefore = Loss<double>(vecHistories, by, items.dWeightSum, start);

    // Adam as the reference optimizer runs it: a few passes over the log in
    // batches of patterns, shuffled by a seeded generator, then a few steps
    // on the whole log; the step shrinks from 0.04 to a tenth of it, each is
    // kept inside FSRS-6's ranges, and the best parameters seen on the whole
    // log win.
    std::vector<std::uint32_t> active;
    // Histories without items have no gradient and would only dilute the batches.
    for (std::uint32_t h = 0; h < vecHistories.size(); ++h) {
        if (!by[h].empty())
            active.push_back(h);
    }
    constexpr int kEpochs = 5;
    constexpr int kPolish = 20;
    // About four patterns per batch until the limit of 64 is reached: 100 patterns make 25 batches
    // and so 5 * 25 + 20 = 145 steps.
    const std::size_t nBatches = std::clamp<std::size_t>(active.size() / 4, 1, 64);
    const int kSteps = kEpochs * static_cast<int>(nBatches) + kPolish;
    std::array<double, kN> m{}, v{};
    FsrsParameters best = x;
    // Parameters within the ranges start where the loss before was measured.
    double dBest = x == start ? outcome.dLossBefore : Loss<double>(vecHistories, by, items.dWeightSum, x);
    // A fixed seed makes the same log and start give the same batches each time.
    std::mt19937 random(20270103);
    int step = 0;
    // Takes one step on the batch, or on everything when pOnly is null. It returns false before
    // touching x if the loss is not finite.
    const auto adam = [&](const std::vector<std::uint32_t>* pOnly) {
        std::array<Dual, kN> w;
        for (std::size_t i = 0; i < kN; ++i)
            w[i] = Dual::Param(x[i], i);
        double dSum = items.dWeightSum;
        if (pOnly) {
            // A batch is divided by its own weight, so its loss is a mean and the gradient's scale
            // does not depend on the batch's size.
            dSum = 0;
            for (const std::uint32_t h : *pOnly)
                for (const auto& item : by[h])
                    dSum += item.second;
        }
        const Dual loss = Loss<Dual>(vecHistories, by, dSum, w, pOnly);
        if (!std::isfinite(loss.v))
            return false;
        // Counted before the corrections below, which would divide by zero at step 0.
        ++step;
        // Half a cosine wave: 0.04 at the first step, 0.022 around the middle and just above 0.004
        // at the last.
        const double lr = 0.004 + 0.036 * 0.5 * (1 + std::cos(std::numbers::pi * (step - 1) / kSteps));
        for (std::size_t i = 0; i < kN; ++i) {
            const double g = loss.d[i];
            m[i] = 0.9 * m[i] + 0.1 * g;
            v[i] = 0.999 * v[i] + 0.001 * g * g;
            // The averages start at zero and are scaled up to make up for it. At step 1 this gives
            // back g and its square, so each parameter with a clear gradient moves by about lr,
            // whatever the gradient's size.
            const double mh = m[i] / (1 - std::pow(0.9, step));
            const double vh = v[i] / (1 - std::pow(0.999, step));
            x[i] = std::clamp(x[i] - lr * mh / (std::sqrt(vh) + 1e-8), kFsrs6Lower[i], kFsrs6Upper[i]);
        }
        return true;
    };
    // Measures the whole log even after batch steps, since losses of different batches cannot be
    // compared. A NaN loss fails the test and is never kept.
    const auto keepBest = [&] {
        const double dLoss = Loss<double>(vecHistories, by, items.dWeightSum, x);
        if (dLoss < dBest) {
            dBest = dLoss;
            best = x;
        }
    };
    std::vector<std::uint32_t> batch;
    for (int epoch = 0; epoch < kEpochs + 1; ++epoch) {
        // The extra last pass is the one on the whole log.
        const bool bPolish = epoch == kEpochs;
        if (!bPolish) {
            // Fisher-Yates with the generator's raw numbers, the same on every
            // system (unlike std::shuffle's).
            for (std::size_t i = active.size(); i > 1; --i)
                std::swap(active[i - 1], active[random() % i]);
        }
        const std::size_t nSteps = bPolish ? kPolish : nBatches;
        for (std::size_t b = 0; b < nSteps; ++b) {
            // Asked before each step with the number of steps done; false ends the fit and
            // discards what was found so far.
            if (progress && !progress(step, kSteps)) {
                outcome.status = FitOutcome::Status::Cancelled;
                return outcome;
            }
            const std::vector<std::uint32_t>* pOnly = nullptr;
            if (!bPolish) {
                // Integer bounds share out the patterns without gap or overlap: 11 patterns in 2
                // batches are split into 5 and 6.
                batch.assign(active.begin() + static_cast<std::ptrdiff_t>(b * active.size() / nBatches),
                             active.begin()
                                 + static_cast<std::ptrdiff_t>((b + 1) * active.size() / nBatches));
                pOnly = &batch;
            }
            if (!adam(pOnly)) {
                outcome.status = FitOutcome::Status::NotANumber;
                return outcome;
            }
            if (bPolish)
                keepBest();
        }
        // A polishing pass weighed every step already.
        if (!bPolish)
            keepBest();
    }
    // The answer is ignored here, as there is no step left to cancel.
    if (progress)
        progress(kSteps, kSteps);
    outcome.dLossAfter = dBest;
    for (const double value : best) {
        if (!std::isfinite(value)) {
            outcome.status = FitOutcome::Status::NotANumber;
            return outcome;
        }
    }
    if (!IsWithinFsrs6Bounds(best)) {
        outcome.status = FitOutcome::Status::OutOfBounds;
        return outcome;
    }
    // Equal loss is no improvement. The negated test also ends here when either loss is NaN.
    if (!(dBest < outcome.dLossBefore)) {
        outcome.status = FitOutcome::Status::NotBetter;
        return outcome;
    }
    outcome.status = FitOutcome::Status::Fitted;
    outcome.w = best;
    return outcome;
}
