// The event log through advapi32: a source handle for each entry
// (RegisterEventSourceW opens one whether or not the source is registered),
// the entry written with ReportEventW. The W calls keep the program's text
// whole whatever the code page; it is read in the active code page as the A
// calls read it.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

WORD TypeOf(EventLevel level) {
  switch (level) {
    case EventLevel::Information: return EVENTLOG_INFORMATION_TYPE;
    case EventLevel::Warning: return EVENTLOG_WARNING_TYPE;
    case EventLevel::Error: return EVENTLOG_ERROR_TYPE;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

class Win32EventLog final : public EventLog {
 public:
  void Report(const std::string& source, uint32_t eventId, EventLevel level,
              const std::vector<std::string>& strings) override {
    if (source.empty()) throw EventLogError("The event source has no name.");
    HANDLE handle = RegisterEventSourceW(nullptr, Wide(source).c_str());
    if (!handle) throw EventLogError("The event log could not be opened: " + SystemMessage(GetLastError()));
    std::vector<std::wstring> wide;
    wide.reserve(strings.size());
    for (const std::string& text : strings) wide.push_back(Wide(text));
    std::vector<LPCWSTR> pointers;
    for (const std::wstring& text : wide) pointers.push_back(text.c_str());
    const BOOL written = ReportEventW(handle, TypeOf(level), 0, eventId, nullptr, static_cast<WORD>(pointers.size()),
                                      0, pointers.empty() ? nullptr : pointers.data(), nullptr);
    const DWORD error = GetLastError();
    DeregisterEventSource(handle);
    if (!written) throw EventLogError("The event log refused the entry: " + SystemMessage(error));
  }
};

}  // namespace

std::unique_ptr<EventLog> CreateWin32EventLog() { return std::make_unique<Win32EventLog>(); }

}  // namespace tw
