#pragma once
// A system whose folders, version, program path, environment and elevation
// the test sets.
#include <map>
#include <memory>

#include "common/Text.h"
#include "platform/SystemInfo.h"

namespace tw {

class MemorySystemInfo final : public SystemInfo {
 public:
  std::string WindowsDir() override { return windowsDir; }
  std::string SystemDir() override { return systemDir; }
  OsVersion Version() override { return version; }
  std::string ExePath() override { return exePath; }
  std::optional<std::string> EnvironmentVariable(const std::string& name) override {
    const std::string key = AsciiUpper(name);
    if (key == "SYSTEMROOT" || key == "WINDIR") return windowsDir;
    const auto found = environment.find(key);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  bool Elevated() override { return elevated; }
  void SetLastError(uint32_t code) override { lastError = code; }
  uint32_t LastError() override { return lastError; }

  // Windows 10 in C:\WINDOWS unless the test says otherwise.
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  OsVersion version{OsPlatform::WindowsNT, 10, 0, 19045, false};
  std::string exePath = "C:\\Program Files\\Tidewall\\Tidewall.exe";
  uint32_t lastError = 0;
  // Variables by upper-cased name; SystemRoot and windir are the Windows folder.
  std::map<std::string, std::string> environment = {
      {"PROGRAMFILES", "C:\\Program Files"},
      {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"},
      {"COMMONPROGRAMFILES", "C:\\Program Files\\Common Files"},
      {"PROGRAMDATA", "C:\\ProgramData"},
      {"USERPROFILE", "C:\\Users\\me"},
      {"APPDATA", "C:\\Users\\me\\AppData\\Roaming"},
      {"LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local"},
      {"TEMP", "C:\\Users\\me\\AppData\\Local\\Temp"},
  };
  // A standard user's run unless the test says otherwise, as the memory
  // registry is.
  bool elevated = false;

  // The same system as an elevated program sees it (the folders and path
  // set here), for a second run beside this one in a test. Valid while this
  // object lives.
  SystemInfo& AsElevated() {
    struct View final : SystemInfo {
      explicit View(MemorySystemInfo& system) : of(system) {}
      std::string WindowsDir() override { return of.WindowsDir(); }
      std::string SystemDir() override { return of.SystemDir(); }
      OsVersion Version() override { return of.Version(); }
      std::string ExePath() override { return of.ExePath(); }
      std::optional<std::string> EnvironmentVariable(const std::string& name) override {
        return of.EnvironmentVariable(name);
      }
      bool Elevated() override { return true; }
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
