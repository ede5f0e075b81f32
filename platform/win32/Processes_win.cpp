// Top-level windows through EnumWindows, processes through the tool-help
// snapshot, a process's program file through QueryFullProcessImageNameA,
// ending a process through OpenProcess / TerminateProcess.
#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// How long a process gets to go away after TerminateProcess.
constexpr DWORD kExitWaitMilliseconds = 3000;

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto& windows = *reinterpret_cast<std::vector<WindowInfo>*>(param);
  WindowInfo info;
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  info.title = text;
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  info.className = className;
  DWORD processId = 0;
  info.threadId = GetWindowThreadProcessId(window, &processId);
  info.processId = processId;
  info.visible = IsWindowVisible(window) != FALSE;
  info.handle = reinterpret_cast<uintptr_t>(window);
  windows.push_back(std::move(info));
  return TRUE;
}

class Win32Processes final : public Processes {
 public:
  std::vector<WindowInfo> TopLevelWindows() override {
    std::vector<WindowInfo> windows;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
  }

  std::vector<ProcessEntry> Snapshot() override {
    std::vector<ProcessEntry> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
      entry.szExeFile[MAX_PATH - 1] = '\0';
      processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    }
    CloseHandle(snapshot);
    return processes;
  }

  std::optional<std::string> ImagePath(uint32_t processId) override {
    // Limited information is granted for other users' processes too, where
    // full query rights are refused to a program that is not elevated.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    std::string path(MAX_PATH, '\0');
    std::optional<std::string> result;
    // Paths may be longer than MAX_PATH; the size is in and out.
    for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 4) {
      path.assign(capacity, '\0');
      DWORD size = capacity;
      if (QueryFullProcessImageNameA(process, 0, path.data(), &size)) {
        path.resize(size);
        result = std::move(path);
        break;
      }
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    CloseHandle(process);
    return result;
  }

  bool Terminate(uint32_t processId) override {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    bool ended = false;
    if (TerminateProcess(process, 0)) ended = WaitForSingleObject(process, kExitWaitMilliseconds) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
  }
};

}  // namespace

std::unique_ptr<Processes> CreateWin32Processes() { return std::make_unique<Win32Processes>(); }

}  // namespace tw
