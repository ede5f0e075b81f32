// Folders, the true Windows version, the program's own path and its elevation.
#include <windows.h>

#include "platform/win32/FolderRights_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// Calls a "fill this buffer" function until the whole text fits.
template <class Fill>
std::string GrowingText(Fill fill) {
  std::string buffer(MAX_PATH + 1, '\0');
  while (true) {
    const UINT length = fill(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.assign(length + 1, '\0');
  }
}

class Win32SystemInfo final : public SystemInfo {
 public:
  std::string WindowsDir() override { return GrowingText(GetWindowsDirectoryA); }

  std::optional<std::string> EnvironmentVariable(const std::string& name) override {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    std::string value(256, '\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (length < value.size()) {
        value.resize(length);
        return value;
      }
      value.resize(length);  // the size asked for, its NUL included
    }
  }
  std::string SystemDir() override { return GrowingText(GetSystemDirectoryA); }

  OsVersion Version() override {
    // GetVersionEx reports what the manifest declares at most; ntdll's
    // RtlGetVersion reports the version that really runs.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OsVersion version;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto rtlGetVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
      info = {};
      info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return version;
#pragma GCC diagnostic pop
    }
    version.platform = static_cast<OsPlatform>(info.dwPlatformId);
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    version.server = info.wProductType != 0 && info.wProductType != VER_NT_WORKSTATION;
    return version;
  }

  std::string ExePath() override {
    std::string buffer(MAX_PATH + 1, '\0');
    while (true) {
      const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return {};
      if (length < buffer.size()) {
        buffer.resize(length);
        return buffer;
      }
      buffer.assign(buffer.size() * 2, '\0');
    }
  }

  bool Elevated() override { return Win32TokenIsElevated(); }

  void SetLastError(uint32_t code) override { ::SetLastError(code); }
  uint32_t LastError() override { return ::GetLastError(); }
};

}  // namespace

std::unique_ptr<SystemInfo> CreateWin32SystemInfo() { return std::make_unique<Win32SystemInfo>(); }

}  // namespace tw
