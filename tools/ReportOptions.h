#pragma once

#include "CommandLine.h"
#include "review/LearnerDay.h"
#include "review/StudySettings.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// What the reports of zettelkram-check share: their exit codes, their usage
// message, and the options that set the moment, the review log and the
// learner's day of a report on the learner's answers.

inline constexpr int kUsageError = 64;
inline constexpr int kUnreadable = 2;

// Prints "zettelkram-check: MESSAGE" and the report's usage lines to the
// error output; returns kUsageError.
int ReportUsage(const std::string& message, const char* pszUsage);

// --at, --reviews, --day-start, --time-zone and, where a report takes it,
// --retention.
struct LearnerOptions
{
    std::optional<std::chrono::sys_seconds> at;
    std::optional<std::filesystem::path> reviews;
    std::string strReviews; // --reviews as given, for messages
    // The program's settings, unless an option sets them for this run.
    StudySettings settings = ReadStudySettings();
    std::string strZone;

    enum class Taken
    {
        NotOurs, // an argument these options do not name
        Taken, // i is moved to the option's value
        Wrong, // the value is missing or wrong; strError says why
    };
    Taken Take(const CommandLine& args, int& i, bool bRetention, std::string& strError);

    // --at, or the present moment.
    std::chrono::sys_seconds Now() const;
};

// A report on one grammar file and its learner's answers: the options above
// and the grammar file, in any order; the learner's days they give, and the
// review log.
struct LearnerReport
{
    LearnerOptions options;
    std::filesystem::path grammarFile;
    std::string strGrammarFile; // as given, for messages
    LocalDayOf localDay;
    std::filesystem::path log; // --reviews, or the one beside the grammar file
};

// The report's arguments from the third on; nullopt with the reason for the
// usage message in strError.
std::optional<LearnerReport> ReadLearnerReport(const CommandLine& args, bool bRetention,
                                               std::string& strError);
