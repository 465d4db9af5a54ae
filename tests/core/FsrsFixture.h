#pragma once

#include "review/Fsrs.h"
#include "review/LearnerDay.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The FSRS agreement tables that make-fsrs-rs-fixture.mjs writes from FSRS's
// Rust reference (ZK_FIXTURES_DIR names their folder).

// One answer of a learner's history, with what the reference made of it.
struct ReferenceAnswer
{
    int nLine = 0;
    std::string strHistory;
    std::string strZone;
    int nDayStart = 0;
    double dRetention = 0;
    std::chrono::sys_seconds time;
    int nOffset = 0; // the zone's offset from UTC at `time`, in seconds
    int nGrade = 0;
    long long nDay = 0; // the learner's day, as the table's maker counted it
    int nElapsed = 0;
    double dStability = 0;
    double dDifficulty = 0;
    double dInterval = 0; // unrounded
};

// One answer from a given memory state (none for a first answer).
struct ReferenceStep
{
    int nLine = 0;
    std::optional<FsrsMemory> last;
    int nElapsed = 0;
    double dRetention = 0;
    int nGrade = 0;
    double dStability = 0;
    double dDifficulty = 0;
    double dInterval = 0;
};

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

inline std::chrono::sys_seconds FixtureTime(const std::string& text)
{
    const std::optional<std::chrono::sys_seconds> time = ParseUtcTime(text);
    EXPECT_TRUE(time.has_value()) << text;
    return time.value_or(std::chrono::sys_seconds{});
}

// The table's lines of fields; its first line names the reference, the
// second the columns, which must be `header`.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& name, const std::string& header,
                                                       std::string& strReference)
{
    std::ifstream in(std::string(ZK_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::getline(in, strReference);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, header);
    const std::size_t nFields = SplitTabs(header).size();
    std::vector<std::vector<std::string>> rows;
    for (int nLine = 3; std::getline(in, line); ++nLine) {
        rows.push_back(SplitTabs(line));
        if (rows.back().size() != nFields) {
            ADD_FAILURE() << name << " line " << nLine;
            rows.pop_back();
        }
    }
    return rows;
}

inline std::vector<ReferenceAnswer> ReadHistories(std::string& strReference)
{
    std::vector<ReferenceAnswer> answers;
    int nLine = 3;
    for (const std::vector<std::string>& f :
         ReadTable("fsrs-rs-histories.tsv",
                   "history\tzone\tday_start\tretention\ttime\toffset\tgrade\tday\telapsed\tstability\t"
                   "difficulty\tinterval",
                   strReference))
        answers.push_back({nLine++, f[0], f[1], std::stoi(f[2]), std::stod(f[3]), FixtureTime(f[4]),
                           std::stoi(f[5]), std::stoi(f[6]), std::stoll(f[7]), std::stoi(f[8]),
                           std::stod(f[9]), std::stod(f[10]), std::stod(f[11])});
    return answers;
}

inline std::vector<ReferenceStep> ReadSteps(std::string& strReference)
{
    std::vector<ReferenceStep> steps;
    int nLine = 3;
    for (const std::vector<std::string>& f : ReadTable(
             "fsrs-rs-states.tsv",
             "stability\tdifficulty\telapsed\tretention\tgrade\tnext_stability\tnext_difficulty\tinterval",
             strReference)) {
        ReferenceStep step;
        step.nLine = nLine++;
        if (!f[0].empty())
            step.last = FsrsMemory{std::stod(f[0]), std::stod(f[1])};
        step.nElapsed = std::stoi(f[2]);
        step.dRetention = std::stod(f[3]);
        step.nGrade = std::stoi(f[4]);
        step.dStability = std::stod(f[5]);
        step.dDifficulty = std::stod(f[6]);
        step.dInterval = std::stod(f[7]);
        steps.push_back(step);
    }
    return steps;
}

// The learner's days of one zone of the histories table, from the offsets
// the table gives at each answer: the zone as the tests know it.
inline LocalDayOf TableZone(const std::vector<ReferenceAnswer>& answers, const std::string& strZone,
                            int nDayStart)
{
    std::map<std::chrono::sys_seconds, int> offsets;
    for (const ReferenceAnswer& a : answers) {
        if (a.strZone == strZone)
            offsets[a.time] = a.nOffset;
    }
    return [offsets, nDayStart](std::chrono::sys_seconds time) {
        const auto it = offsets.find(time);
        EXPECT_NE(it, offsets.end()) << "no offset in the table at " << FormatUtcTime(time);
        const int nOffset = it == offsets.end() ? 0 : it->second;
        return LearnerDayOfLocalSeconds(time.time_since_epoch().count() + nOffset, nDayStart);
    };
}

// The agreement asked of stability and difficulty: the reference computes
// in 32-bit floats.
inline bool NearReference(double actual, double expected)
{
    return std::fabs(actual - expected) <= 1e-4 * std::fabs(expected);
}

// The relative error, for the largest one seen.
inline double RelativeError(double actual, double expected)
{
    return expected == 0 ? std::fabs(actual) : std::fabs(actual - expected) / std::fabs(expected);
}

// The reference's interval rounded as the schedule rounds it, or nullopt
// when it lies within 1e-4 of a rounding boundary, where 32-bit floats may
// fall on either side.
inline std::optional<int> RoundedReferenceInterval(double dInterval)
{
    const double dMargin = 1e-4 * std::max(1.0, dInterval);
    if (dInterval - dMargin > Fsrs::kMaximumInterval + 0.5)
        return Fsrs::kMaximumInterval;
    if (std::fabs(dInterval - (std::floor(dInterval) + 0.5)) <= dMargin)
        return std::nullopt;
    const double days = std::floor(dInterval + 0.5);
    return static_cast<int>(std::clamp(days, 1.0, static_cast<double>(Fsrs::kMaximumInterval)));
}
