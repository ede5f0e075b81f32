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
}  // namespace

std::string LocalDateTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string date = Formatted([&](char* out, int size) {
    return GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, out, size);
  });
  // No flags: the user's long time format.
  const std::string time = Formatted([&](char* out, int size) {
    return GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, nullptr, out, size);
  });
  return date + " " + time;
}

LocalTime LocalTimeNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace tw
