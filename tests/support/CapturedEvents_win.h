#pragma once
// The event log entries the programs of a Windows test run wrote, as far as
// Wine shows them. Wine keeps no event log: its ReportEventW is a stub that
// traces the entry's type and id, then each string (cut after about 290
// characters). scripts/wine-run, asked with TIDEWALL_WINE_EVENTLOG=1 (the
// test's environment in CMake), gathers those traces of every process of the
// run into the file TIDEWALL_EVENTLOG_CAPTURE names; this reads them back.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/MemoryEventLog.h"

namespace tw::test {

// The text of a traced wide string, L"..." with Wine's escapes; a string the
// trace cut keeps what it shows.
inline std::string TracedText(const std::string& traced) {
  std::string text;
  size_t i = traced.find("L\"");
  if (i == std::string::npos) return text;
  for (i += 2; i < traced.size() && traced[i] != '"'; ++i) {
    if (traced[i] != '\\' || i + 1 >= traced.size()) {
      text += traced[i];
      continue;
    }
    const char next = traced[++i];
    if (next == 'n') text += '\n';
    else if (next == 'r') text += '\r';
    else if (next == 't') text += '\t';
    else if (isxdigit(static_cast<unsigned char>(next)) && i + 3 < traced.size()) {
      // \XXXX: a character outside ASCII, kept as UTF-8.
      const unsigned code = std::stoul(traced.substr(i, 4), nullptr, 16);
      wchar_t wide[2] = {static_cast<wchar_t>(code), 0};
      char narrow[8] = {};
      WideCharToMultiByte(CP_UTF8, 0, wide, 1, narrow, sizeof narrow, nullptr, nullptr);
      text += narrow;
      i += 3;
    } else {
      text += next;
    }
  }
  return text;
}

// Nothing when the run gathers no traces (not asked, or not under Wine).
inline std::optional<std::vector<TRecordedEvent>> CapturedEvents() {
  const char* file = std::getenv("TIDEWALL_EVENTLOG_CAPTURE");
  if (!file || !*file) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<TRecordedEvent> entries;
  for (std::string line; std::getline(in, line);) {
    if (line.find(":advapi:ReportEventW (") != std::string::npos) {
      // (handle,type,category,id,user,count,size,strings,data)
      std::vector<std::string> fields;
      size_t at = line.find('(') + 1;
      for (size_t comma; (comma = line.find_first_of(",)", at)) != std::string::npos && fields.size() < 9;
           at = comma + 1)
        fields.push_back(line.substr(at, comma - at));
      if (fields.size() < 4) continue;
      TRecordedEvent entry;
      entry.source = "?";  // the trace does not name it
      const unsigned long type = std::stoul(fields[1], nullptr, 16);
      entry.level = type == EVENTLOG_ERROR_TYPE     ? EventLevel::Error
                    : type == EVENTLOG_WARNING_TYPE ? EventLevel::Warning
                                                    : EventLevel::Information;
      entry.eventId = static_cast<uint32_t>(std::stoul(fields[3], nullptr, 16));
      entries.push_back(entry);
    } else if (line.find(":eventlog:ReportEventW ") != std::string::npos && !entries.empty()) {
      entries.back().strings.push_back(TracedText(line));
    }
  }
  return entries;
}

// The entries after the first `before`, waited for until there are
// `expected` of them (at most 5 s): the trace reaches its file through a
// pipe of the test runner's.
inline std::vector<TRecordedEvent> CapturedEventsAfter(size_t before, size_t expected) {
  std::vector<TRecordedEvent> entries;
  const ULONGLONG deadline = GetTickCount64() + 5000;
  do {
    const auto all = CapturedEvents().value_or(std::vector<TRecordedEvent>{});
    entries.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    if (entries.size() >= expected) break;
    Sleep(20);
  } while (GetTickCount64() < deadline);
  return entries;
}

}  // namespace tw::test
