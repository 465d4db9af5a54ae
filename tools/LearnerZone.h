#pragma once

#include "review/LearnerDay.h"

#include <optional>
#include <string>

// The learner's days for zettelkram-check, on the system's own time-zone
// calls as the program's are on its time zone: `zone` empty for the
// system's zone; "UTC" or an offset ("+09:00", "-0700") on every system;
// else a zone the system knows by name (on Linux the tz database's
// "Asia/Tokyo", on Windows the registry's "Tokyo Standard Time"). nullopt
// for a zone the system does not know.
std::optional<LocalDayOf> LearnerZoneDays(const std::string& zone, int nDayStartHour);
