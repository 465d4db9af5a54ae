#pragma once

#include "review/Fsrs.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// The FSRS agreement fixtures that make-fsrs-fixture.mjs writes from ts-fsrs
// (ZK_FIXTURES_DIR names their folder).

// One answer of a fixture, with the card the reference made of it.
struct ReferenceAnswer
{
    int nLine = 0;
    std::string strHistory;
    double dRetention = 0;
    std::chrono::sys_seconds time;
    int nGrade = 0;
    std::chrono::sys_seconds due;
    double dStability = 0;
    double dDifficulty = 0;
    std::string strState;
    int nReps = 0;
    int nLapses = 0;
    int nElapsedDays = 0;
    int nScheduledDays = 0;
    std::chrono::sys_seconds lastReview;
    std::chrono::sys_seconds probe;
    double dRetrievability = 0;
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

// The fixture's answers; its first line names the reference, the second the columns.
inline std::vector<ReferenceAnswer> ReadFixture(const std::string& name, std::string& strReference)
{
    std::ifstream in(std::string(ZK_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::getline(in, strReference);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line,
              "history\tretention\ttime\tgrade\tdue\tstability\tdifficulty\tstate\treps\tlapses\t"
              "elapsed_days\tscheduled_days\tlast_review\tprobe\tretrievability");
    std::vector<ReferenceAnswer> answers;
    for (int nLine = 3; std::getline(in, line); ++nLine) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 15) {
            ADD_FAILURE() << name << " line " << nLine;
            continue;
        }
        answers.push_back({nLine, f[0], std::stod(f[1]), FixtureTime(f[2]), std::stoi(f[3]),
                           FixtureTime(f[4]), std::stod(f[5]), std::stod(f[6]), f[7], std::stoi(f[8]),
                           std::stoi(f[9]), std::stoi(f[10]), std::stoi(f[11]), FixtureTime(f[12]),
                           FixtureTime(f[13]), std::stod(f[14])});
    }
    return answers;
}

// The fixture's state ("Review") as FsrsStateName writes it ("review").
inline std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The agreement asked of stability, difficulty and retrievability.
inline bool NearReference(double actual, double expected)
{
    return std::fabs(actual - expected) <= 1e-6 * std::fabs(expected);
}
