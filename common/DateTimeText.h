#pragma once
// The current local date and time as the reports print it (the user's short
// date format, a blank, the long time format), and as numbers for names that
// sort by time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tw {

// On Windows through GetDateFormatA / GetTimeFormatA for the user's locale;
// elsewhere the C library's "%x %X".
std::string LocalDateTimeText();

// Where a report takes its "now" from; tests hand in a fixed one.
using DateTimeSource = std::function<std::string()>;

struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
LocalTime LocalTimeNow();
// Where a time-stamped name takes its "now" from; tests hand in their own.
using LocalTimeSource = std::function<LocalTime()>;

// A system file time (100-nanosecond steps since 1601-01-01, UTC) in the
// user's time zone; nothing when the system cannot convert it.
std::optional<LocalTime> LocalTimeOfFileTime(uint64_t fileTime);
// A local time as LocalDateTimeText prints "now": the user's short date
// format, a blank, the long time format.
std::string DateTimeText(const LocalTime& time);

}  // namespace tw
