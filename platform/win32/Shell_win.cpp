// The shell, shortcuts, version resources and process start-up.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/Win32Platform.h"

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

class Win32Shell final : public Shell {
 public:
  intptr_t Open(const std::string& target) override {
    RequireNoNulPath(target);
    ComScope com;  // the shell may hand the opening to a COM handler
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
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
    if (SUCCEEDED(status)) status = file->Load(Wide(linkFile).c_str(), STGM_READ);
    if (SUCCEEDED(status)) status = link->Resolve(nullptr, SLR_NO_UI);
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
    RequireNoNulPath(program);
    RequireNoNulPath(arguments);
    ComScope com;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    // Without NOASYNC the shell may still be starting the program when this
    // returns, and the caller ends itself as soon as it has.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetActiveWindow();
    info.lpVerb = "runas";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info)) return 0;
    return GetLastError() == ERROR_CANCELLED ? kRunCancelled : kRunNotStarted;
  }
  int64_t Start(const std::string& program, const std::string& arguments) override {
    RequireNoNulPath(program);
    RequireNoNulPath(arguments);
    ComScope com;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetActiveWindow();
    info.lpVerb = "open";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&info) ? 0 : kRunNotStarted;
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

  // Waits for the process to end; its exit code, or kRunTimedOut after
  // ending a program still running at the time limit.
  static int64_t Wait(HANDLE process, DWORD timeLimitMs) {
    // Waiting goes on serving this thread's messages: a program that sends to
    // every top-level window (installers and uninstallers do) would otherwise
    // hang until our window answered, and the window would stop painting.
    const ULONGLONG start = GetTickCount64();
    const auto remaining = [&]() -> DWORD {
      if (timeLimitMs == INFINITE) return INFINITE;
      const ULONGLONG spent = GetTickCount64() - start;
      return spent >= timeLimitMs ? 0 : static_cast<DWORD>(timeLimitMs - spent);
    };
    bool timedOut = false;
    for (;;) {
      const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, remaining(), QS_ALLINPUT);
      if (woken == WAIT_TIMEOUT) {
        timedOut = true;
        break;
      }
      if (woken != WAIT_OBJECT_0 + 1) break;
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          // The loop above ours must still see the request to end.
          PostQuitMessage(static_cast<int>(message.wParam));
          WaitForSingleObject(process, remaining());
          break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    if (timedOut) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
      return kRunTimedOut;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
  }
};

}  // namespace

std::unique_ptr<Shell> CreateWin32Shell() { return std::make_unique<Win32Shell>(); }

}  // namespace tw
