// Top-level windows through EnumWindows, processes through the tool-help
// snapshot, modules through the tool-help module snapshot, a process's start
// through GetProcessTimes and its program file through
// QueryFullProcessImageNameW, whether it is critical through
// NtQueryInformationProcess, the debug privilege through the token, ending a
// process through TerminateProcess on the handle it was checked through.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "platform/win32/Win32Platform.h"
#include "platform/win32/WidePath_win.h"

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

// The longest path a module may have: the system's own limit for paths.
constexpr DWORD kMaxPathLength = 32768;

// A module's file path, whole: the call cuts a path that does not fit
// without saying so other than by filling the buffer.
std::string ModulePath(HANDLE process, HMODULE module) {
  std::string path;
  for (DWORD capacity = MAX_PATH + 1;; capacity = std::min<DWORD>(capacity * 4, kMaxPathLength + 1)) {
    path.assign(capacity, '\0');
    const DWORD length = GetModuleFileNameExA(process, module, path.data(), capacity);
    if (length == 0) return {};
    if (length < capacity - 1) {
      path.resize(length);
      return path;
    }
    if (capacity > kMaxPathLength) return {};
  }
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The address where a module's code starts, read from its image header in
// the other process (at the same place in 32-bit and 64-bit images); 0 when
// the image has none or cannot be read.
uint64_t EntryPoint(HANDLE process, const BYTE* base) {
  IMAGE_DOS_HEADER dos{};
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, base, &dos, sizeof dos, &read) || read != sizeof dos ||
      dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0 || dos.e_lfanew > 0x10000000)
    return 0;
  struct {
    DWORD signature;
    IMAGE_FILE_HEADER file;
    WORD magic;
    BYTE linkerVersion[2];
    DWORD sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData, addressOfEntryPoint;
  } nt{};
  if (!ReadProcessMemory(process, base + dos.e_lfanew, &nt, sizeof nt, &read) || read != sizeof nt ||
      nt.signature != IMAGE_NT_SIGNATURE || nt.addressOfEntryPoint == 0)
    return 0;
  return reinterpret_cast<uintptr_t>(base) + nt.addressOfEntryPoint;
}

// A process that has ended stays openable while any program holds a handle
// to it; it is gone all the same. (The handle needs SYNCHRONIZE; an exit
// code tells nothing, as a program may end with the code that means
// "still active".)
bool StillRunning(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// An identifier that names no process is an invalid parameter; one that
// does, but whose process shuts this program out, is access denied.
ProcessAccess WhyNotOpened() { return GetLastError() == ERROR_ACCESS_DENIED ? ProcessAccess::Refused : ProcessAccess::Gone; }

// Both need no more than limited information, which the system grants for
// processes of the other width and for more processes than full query rights.
uint64_t CreationTimeOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::optional<std::string> ImagePathOf(HANDLE process) {
  // Paths may be longer than MAX_PATH; the size is in and out.
  for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 4) {
    std::wstring path(capacity, L'\0');
    DWORD size = capacity;
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
      path.resize(size);
      return NarrowText(path.c_str());
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return std::nullopt;
}

// The break-on-termination flag of the process, which Windows sets on the
// processes it cannot run without: their end stops the system. The call is
// ntdll's; its class number and answer (a ULONG) are the documented ones.
bool IsCritical(HANDLE process) {
  using QueryInformation = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
  constexpr ULONG kProcessBreakOnTermination = 29;
  static const auto query = reinterpret_cast<QueryInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  if (!query) return false;
  ULONG critical = 0;
  return query(process, kProcessBreakOnTermination, &critical, sizeof critical, nullptr) >= 0 && critical != 0;
}

class Win32ProcessHandle final : public ProcessHandle {
 public:
  explicit Win32ProcessHandle(HANDLE process) : process_(process) {}
  ~Win32ProcessHandle() override { CloseHandle(process_); }
  Win32ProcessHandle(const Win32ProcessHandle&) = delete;
  Win32ProcessHandle& operator=(const Win32ProcessHandle&) = delete;

  uint64_t CreationTime() override { return CreationTimeOf(process_); }
  std::optional<std::string> ImagePath() override { return ImagePathOf(process_); }
  bool Critical() override { return IsCritical(process_); }
  bool Terminate() override {
    if (!StillRunning(process_)) return true;
    if (!TerminateProcess(process_, 0)) return !StillRunning(process_);
    return WaitForSingleObject(process_, kExitWaitMilliseconds) == WAIT_OBJECT_0;
  }

 private:
  HANDLE process_;
};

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

  ProcessModules Modules(uint32_t processId) override {
    // Reading the module list needs these rights only; asking for every
    // right would be refused for processes an administrator may still read.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, processId);
    if (!process) return {WhyNotOpened(), {}, 0, {}};
    if (!StillRunning(process)) {
      CloseHandle(process);
      return {ProcessAccess::Gone, {}, 0, {}};
    }
    ProcessModules result{ProcessAccess::Opened, {}, CreationTimeOf(process), ImagePathOf(process)};
    std::vector<ModuleEntry>& modules = result.list;
    // The tool-help module list is one call for the whole list; asking the
    // process-status calls module by module walks the other process's
    // loader list again for every module, which under Wine costs about a
    // hundred times as much (see bench_processpage). It lists the modules
    // of both widths, the program first.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId);
    if (snapshot != INVALID_HANDLE_VALUE) {
      MODULEENTRY32 module{};
      module.dwSize = sizeof module;
      for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
        ModuleEntry entry;
        module.szExePath[MAX_PATH - 1] = '\0';
        entry.path = module.szExePath;
        // The snapshot's paths stop at MAX_PATH; a longer one is asked for whole.
        if (entry.path.size() >= MAX_PATH - 1) entry.path = ModulePath(process, module.hModule);
        entry.name = FileNameOf(entry.path);
        entry.imageSize = module.modBaseSize;
        entry.entryPoint = EntryPoint(process, module.modBaseAddr);
        modules.push_back(std::move(entry));
      }
      CloseHandle(snapshot);
    }
    CloseHandle(process);
    return result;
  }

  bool EnableDebugPrivilege(bool enable) override {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    bool done = false;
    if (LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
      // The call succeeds even when the token lacks the privilege; only the
      // last error tells that nothing was changed.
      SetLastError(ERROR_SUCCESS);
      done = AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
             GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(token);
    return done;
  }

  OpenedProcess Open(uint32_t processId) override {
    // Limited information (the start, the program file) and the right to
    // end it, nothing more: a 32-bit program gets them for 64-bit processes,
    // which list it no modules, as for any other.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) return {WhyNotOpened(), nullptr};
    if (!StillRunning(process)) {
      CloseHandle(process);
      return {ProcessAccess::Gone, nullptr};
    }
    return {ProcessAccess::Opened, std::make_unique<Win32ProcessHandle>(process)};
  }
};

}  // namespace

std::unique_ptr<Processes> CreateWin32Processes() { return std::make_unique<Win32Processes>(); }

}  // namespace tw
