#pragma once
// A system whose folders, version and program path the test sets.
#include "platform/SystemInfo.h"

namespace tw {

class MemorySystemInfo final : public SystemInfo {
 public:
  std::string WindowsDir() override { return windowsDir; }
  std::string SystemDir() override { return systemDir; }
  OsVersion Version() override { return version; }
  std::string ExePath() override { return exePath; }
  bool Elevated() override { return elevated; }
  void SetLastError(uint32_t code) override { lastError = code; }
  uint32_t LastError() override { return lastError; }

  // Windows 10 in C:\WINDOWS unless the test says otherwise.
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  OsVersion version{OsPlatform::WindowsNT, 10, 0, 19045, false};
  std::string exePath = "C:\\Program Files\\Tidewall\\Tidewall.exe";
  uint32_t lastError = 0;
  // A standard user's run unless the test says otherwise, as the memory
  // registry is.
  bool elevated = false;
};

}  // namespace tw
