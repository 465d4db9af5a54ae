#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Times as the review log and zettelkram-check write them, "YYYY-MM-DDTHH:MM:SSZ"
// in UTC, so that a log reads the same in every time zone.

// A year beyond 9999 is written with all its digits (ParseUtcTime refuses it).
std::string FormatUtcTime(std::chrono::sys_seconds time);

// Exactly "YYYY-MM-DDTHH:MM:SSZ", a date that exists and a time up to
// 23:59:59; nullopt for anything else (other separators, fractions, offsets,
// blanks), so that a line that is not ours is never half read.
std::optional<std::chrono::sys_seconds> ParseUtcTime(std::string_view text);
