// The shell, shortcuts, version resources and process start-up.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <optional>
#include <vector>

#include "platform/win32/MessageWait_win.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WidePath_win.h"

namespace tw {
namespace {

// CreateProcess's answer for a program whose manifest asks for an
// administrator (MinGW's headers lack the name).
constexpr DWORD kErrorElevationRequired = 740;

// COM for the calling thread while the object lives (if it was not on yet).
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string CutAtNul(const char* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return std::string(text, n);
}

// Whether the path names an existing folder (`folder`) or file.
bool Exists(const std::string& path, bool folder) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// A folder as one argument of Explorer's command line. A drive's root keeps
// its backslash and needs no quotes; any other folder loses the backslashes
// at its end, which would escape the closing quote.
std::string FolderArgument(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder.find_first_of(" ,;\t") == std::string::npos ? folder : "\"" + folder + "\"";
}

class Win32VersionResource final : public VersionResource {
 public:
  explicit Win32VersionResource(std::string block) : block_(std::move(block)) {}

  std::optional<std::string> QueryString(const std::string& subBlock) override {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block_.data(), subBlock.c_str(), &value, &length) || !value) return std::nullopt;
    // The length counts characters including the final NUL; stop at a NUL either way.
    return CutAtNul(static_cast<const char*>(value), length);
  }

  std::optional<std::string> QueryBinary(const std::string& subBlock) override {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block_.data(), subBlock.c_str(), &value, &length) || !value) return std::nullopt;
    return std::string(static_cast<const char*>(value), length);
  }

 private:
  std::string block_;
};

// Starts the program through the shell with the verb, owned by the active
// window (for the consent prompt of "runas"); false with the system's error
// when it did not start. Without NOASYNC the shell may still be starting the
// program when this returns, and a caller that ends itself at once would cut
// it off.
bool ShellStart(const char* verb, const std::string& program, const std::string& arguments) {
  RequireNoNulPath(program);
  RequireNoNulPath(arguments);
  ComScope com;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = GetActiveWindow();
  info.lpVerb = verb;
  info.lpFile = program.c_str();
  info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

class Win32Shell final : public Shell {
 public:
  intptr_t Open(const std::string& target) override {
    RequireNoNulPath(target);
    ComScope com;  // the shell may hand the opening to a COM handler
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  }

  intptr_t OpenProgram(const std::string& program, const std::string& parameters) override {
    RequireNoNulPath(program);
    RequireNoNulPath(parameters);
    ComScope com;
    return reinterpret_cast<intptr_t>(
        ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL));
  }

  bool ExploreFolder(const std::string& folder, const std::string& selectedFile) override {
    RequireNoNulPath(folder);
    RequireNoNulPath(selectedFile);
    // No name holds a quote: one here would end the argument early.
    if (folder.find('"') != std::string::npos || selectedFile.find('"') != std::string::npos) return false;
    if (!Exists(folder, true) || (!selectedFile.empty() && !Exists(selectedFile, false))) return false;
    char windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return false;
    std::string explorer = CutAtNul(windows, sizeof windows);
    if (explorer.back() != '\\') explorer += '\\';
    explorer += "explorer.exe";
    std::string line = "\"" + explorer + "\" " +
                       (selectedFile.empty() ? FolderArgument(folder) : "/select,\"" + selectedFile + "\"");
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Started by its full path: neither the current folder nor the search
    // path can put another program in its place.
    if (!CreateProcessA(explorer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
      return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
  }

  bool ShowProperties(const std::string& path) override {
    RequireNoNulPath(path);
    ComScope com;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetActiveWindow();
    info.lpVerb = "properties";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    const bool ok = ShellExecuteExA(&info) != 0;
    if (info.hProcess) CloseHandle(info.hProcess);
    return ok;
  }

  std::string SpecialFolder(int csidl) override {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return {};
    char path[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListA(list, path) != 0;
    CoTaskMemFree(list);
    return ok ? CutAtNul(path, sizeof path) : std::string();
  }

  ShortcutInfo ReadShortcut(const std::string& linkFile) override {
    RequireNoNulPath(linkFile);
    ShortcutInfo info;
    ComScope com;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    HRESULT status = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
    if (SUCCEEDED(status)) status = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // The target is read as the shortcut holds it, never resolved: resolving
    // a broken shortcut searches the disks and asks the link-tracking
    // service (three seconds each by default) and may write the shortcut
    // back with what it found.
    if (SUCCEEDED(status)) status = file->Load(Wide(linkFile).c_str(), STGM_READ);
    if (SUCCEEDED(status)) {
      char target[MAX_PATH + 1] = {};
      status = link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
      info.target = CutAtNul(target, sizeof target);
    }
    if (SUCCEEDED(status)) {
      // Arguments may be longer than a path: ask with room to spare.
      std::string arguments(INFOTIPSIZE + 1, '\0');
      status = link->GetArguments(arguments.data(), static_cast<int>(arguments.size()));
      info.arguments = CutAtNul(arguments.data(), arguments.size());
    }
    if (file) file->Release();
    if (link) link->Release();
    info.result = SUCCEEDED(status) ? 0 : static_cast<int32_t>(status);
    return info;
  }

  int32_t WriteShortcutArguments(const std::string& linkFile, const std::string& arguments) override {
    RequireNoNulPath(linkFile);
    RequireNoNulPath(arguments);
    ComScope com;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    const std::wstring path = Wide(linkFile);
    HRESULT status = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
    if (SUCCEEDED(status)) status = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // Loaded as stored and never resolved: the target the file names is
    // saved back unchanged, whatever lies there now.
    if (SUCCEEDED(status)) status = file->Load(path.c_str(), STGM_READ);
    if (SUCCEEDED(status)) status = link->SetArguments(arguments.c_str());
    if (SUCCEEDED(status)) status = file->Save(path.c_str(), TRUE);
    if (file) file->Release();
    if (link) link->Release();
    return SUCCEEDED(status) ? 0 : static_cast<int32_t>(status);
  }

  std::unique_ptr<VersionResource> LoadVersionResource(const std::string& path) override {
    RequireNoNulPath(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return nullptr;
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return nullptr;
    return std::make_unique<Win32VersionResource>(std::move(block));
  }

  int64_t RunAndWait(const std::string& commandLine, int showMode) override {
    return Run(commandLine, showMode, INFINITE);
  }

  int64_t RunAndWaitFor(const std::string& commandLine, int showMode, uint32_t timeLimitMs) override {
    return Run(commandLine, showMode, timeLimitMs);
  }

  int64_t StartAsAdministrator(const std::string& program, const std::string& arguments) override {
    if (ShellStart("runas", program, arguments)) return 0;
    return GetLastError() == ERROR_CANCELLED ? kRunCancelled : kRunNotStarted;
  }
  int64_t Start(const std::string& program, const std::string& arguments) override {
    return ShellStart("open", program, arguments) ? 0 : kRunNotStarted;
  }

  std::string BrowseForFolder(const std::string& caption) override {
    RequireNoNulPath(caption);
    ComScope com;
    BROWSEINFOA info{};
    info.hwndOwner = GetActiveWindow();
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return {};
    char path[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListA(chosen, path) != 0;
    CoTaskMemFree(chosen);
    return ok ? CutAtNul(path, sizeof path) : std::string();
  }

 private:
  // Starts the command line and waits for it, at most `timeLimitMs`
  // (INFINITE: without limit).
  static int64_t Run(const std::string& commandLine, int showMode, DWORD timeLimitMs) {
    RequireNoNulPath(commandLine);
    HANDLE processHandle = nullptr;
    if (const int64_t refused = Start(commandLine, showMode, processHandle); refused != 0) return refused;
    const int64_t code = Wait(processHandle, timeLimitMs);
    CloseHandle(processHandle);
    return code;
  }

  // The started program's process in `process` and 0, or why it did not start.
  static int64_t Start(const std::string& commandLine, int showMode, HANDLE& process) {
    // CreateProcess may write into the command line: a private copy of the
    // whole text, however long (the system refuses what it cannot take).
    std::string line = commandLine;
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showMode);
    PROCESS_INFORMATION started{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                       nullptr, nullptr, &startup, &started)) {
      CloseHandle(started.hThread);
      process = started.hProcess;
      return 0;
    }
    if (GetLastError() != kErrorElevationRequired) return kRunNotStarted;
    // The program's manifest asks for an administrator: only the shell can
    // start it, and Windows asks the user for consent first.
    const ProgramCommand command = SplitProgramCommand(commandLine);
    ComScope com;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = GetActiveWindow();
    info.lpVerb = "runas";
    info.lpFile = command.program.c_str();
    info.lpParameters = command.arguments.empty() ? nullptr : command.arguments.c_str();
    info.nShow = showMode;
    if (!ShellExecuteExA(&info)) return GetLastError() == ERROR_CANCELLED ? kRunCancelled : kRunNotStarted;
    if (!info.hProcess) return kRunNotStarted;
    process = info.hProcess;
    return 0;
  }

  // Whether the process runs a program of the Windows folder: the system's
  // own, which a program's start may bring up beside it (the console host of
  // a console program, and under Wine the desktop's shell that the first
  // window starts), never one it hands over to.
  static bool RunsSystemProgram(HANDLE process) {
    std::string windows(MAX_PATH + 1, '\0');
    windows.resize(GetWindowsDirectoryA(windows.data(), MAX_PATH + 1));
    std::string image(32768, '\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (windows.empty() || !QueryFullProcessImageNameA(process, 0, image.data(), &length)) return false;
    image.resize(length);
    if (windows.back() != '\\') windows += '\\';
    return image.size() > windows.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, image.data(),
                                                           static_cast<int>(windows.size()), windows.data(),
                                                           static_cast<int>(windows.size())) == CSTR_EQUAL;
  }

  // The processes that `parent` (ended) started: their parent
  // is its identifier, and they were made after it (an identifier is used
  // again once its process is gone; the handle held keeps the parent's).
  // Programs of the system are left out (RunsSystemProgram).
  static std::vector<HANDLE> ChildrenOf(HANDLE parent) {
    std::vector<HANDLE> children;
    FILETIME parentMade{}, unused{};
    if (!GetProcessTimes(parent, &parentMade, &unused, &unused, &unused)) return children;
    const DWORD parentId = GetProcessId(parent);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) continue;
      HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
      if (!child) continue;
      FILETIME made{};
      // One that has ended already is kept too: the wait passes it at once
      // and looks for what it started in turn.
      if (GetProcessTimes(child, &made, &unused, &unused, &unused) && CompareFileTime(&made, &parentMade) >= 0 &&
          !RunsSystemProgram(child))
        children.push_back(child);
      else
        CloseHandle(child);
    }
    CloseHandle(snapshot);
    return children;
  }

  // Waits for the process to end; its exit code, or kRunTimedOut after
  // ending a program still running at the time limit. A program that leaves
  // programs it started running as it ends (an uninstaller that hands over
  // to a copy of itself and ends at once) is waited for until they have
  // ended too, and theirs in turn, within the same limit (kHandOverLimitMs
  // when there is none); kRunHandedOver when some still run then. They are
  // not ended: one may be a browser the program opened.
  static int64_t Wait(HANDLE process, DWORD timeLimitMs) {
    HeldQuit quit;
    const ULONGLONG start = GetTickCount64();
    const auto deadline = [&](DWORD limit) -> ULONGLONG { return limit == INFINITE ? 0 : start + limit; };
    if (!WaitForAnyServingMessages({process}, deadline(timeLimitMs), quit)) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
      return kRunTimedOut;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    std::vector<HANDLE> running;
    // One wait takes at most MAXIMUM_WAIT_OBJECTS - 1 handles beside the messages.
    const auto follow = [&](HANDLE ended) {
      for (HANDLE child : ChildrenOf(ended)) {
        if (running.size() < MAXIMUM_WAIT_OBJECTS - 1)
          running.push_back(child);
        else
          CloseHandle(child);
      }
    };
    follow(process);
    // Within the time limit; without one, for a while from the program's end.
    const ULONGLONG handOverDeadline =
        timeLimitMs == INFINITE ? GetTickCount64() + kHandOverLimitMs : deadline(timeLimitMs);
    while (!running.empty()) {
      const std::optional<size_t> ended = WaitForAnyServingMessages(running, handOverDeadline, quit);
      if (!ended) break;
      const HANDLE child = running[*ended];
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(*ended));
      follow(child);
      CloseHandle(child);
    }
    const bool handedOver = !running.empty();
    for (HANDLE child : running) CloseHandle(child);
    return handedOver ? kRunHandedOver : code;
  }
};

}  // namespace

std::unique_ptr<Shell> CreateWin32Shell() { return std::make_unique<Win32Shell>(); }

}  // namespace tw
