#pragma once
// A system whose folders, version, program path and elevation the test sets.
#include <memory>

#include "platform/SystemInfo.h"

namespace tw {

class MemorySystemInfo final : public SystemInfo {
 public:
  std::string WindowsDir() override { return windowsDir; }
  std::string SystemDir() override { return systemDir; }
  OsVersion Version() override { return version; }
  std::string ExePath() override { return exePath; }
  bool IsElevated() override { return elevated; }
  void SetLastError(uint32_t code) override { lastError = code; }
  uint32_t LastError() override { return lastError; }

  // Windows 10 in C:\WINDOWS unless the test says otherwise.
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  OsVersion version{OsPlatform::WindowsNT, 10, 0, 19045, false};
  std::string exePath = "C:\\Program Files\\Tidewall\\Tidewall.exe";
  uint32_t lastError = 0;
  // A standard user's program unless the test says otherwise.
  bool elevated = false;

  // The same system as an elevated program sees it (the folders and path
  // set here), for a second run beside this one in a test. Valid while this
  // object lives.
  SystemInfo& Elevated() {
    struct View final : SystemInfo {
      explicit View(MemorySystemInfo& system) : of(system) {}
      std::string WindowsDir() override { return of.WindowsDir(); }
      std::string SystemDir() override { return of.SystemDir(); }
      OsVersion Version() override { return of.Version(); }
      std::string ExePath() override { return of.ExePath(); }
      bool IsElevated() override { return true; }
      void SetLastError(uint32_t code) override { of.SetLastError(code); }
      uint32_t LastError() override { return of.LastError(); }
      MemorySystemInfo& of;
    };
    if (!elevatedView_) elevatedView_ = std::make_unique<View>(*this);
    return *elevatedView_;
  }

 private:
  std::unique_ptr<SystemInfo> elevatedView_;
};

}  // namespace tw
