#pragma once

#include "CommandLine.h"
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
