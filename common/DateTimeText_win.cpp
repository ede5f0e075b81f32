#include <windows.h>

#include "common/DateTimeText.h"

namespace tw {

namespace {
template <class Format>
std::string Formatted(Format&& format) {
  char buffer[128];
  const int length = format(buffer, static_cast<int>(sizeof buffer));
  return length > 0 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string();
}

std::string SystemTimeText(const SYSTEMTIME& when) {
  const std::string date = Formatted([&](char* out, int size) {
    return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, out, size);
  });
  // No flags: the user's long time format.
  const std::string time = Formatted([&](char* out, int size) {
    return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, out, size);
  });
  return date + " " + time;
}
}  // namespace

std::string LocalDateTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return SystemTimeText(now);
}

std::optional<LocalTime> LocalTimeOfFileTime(uint64_t fileTime) {
  FILETIME universal{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  FILETIME local{};
  SYSTEMTIME when{};
  if (!FileTimeToLocalFileTime(&universal, &local) || !FileTimeToSystemTime(&local, &when)) return std::nullopt;
  return LocalTime{when.wYear, when.wMonth, when.wDay, when.wHour, when.wMinute, when.wSecond};
}

std::string DateTimeText(const LocalTime& time) {
  SYSTEMTIME when{};
  when.wYear = static_cast<WORD>(time.Year);
  when.wMonth = static_cast<WORD>(time.Month);
  when.wDay = static_cast<WORD>(time.Day);
  when.wHour = static_cast<WORD>(time.Hour);
  when.wMinute = static_cast<WORD>(time.Minute);
  when.wSecond = static_cast<WORD>(time.Second);
  return SystemTimeText(when);
}

LocalTime LocalTimeNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace tw
