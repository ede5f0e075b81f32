#pragma once
// Facts about the running system: its folders, its true version, the
// running program's own path, its environment and whether it runs with an
// administrator's rights.
#include <cstdint>
#include <optional>
#include <string>

namespace tw {

// Platform ids of the version record (the VER_PLATFORM_* values).
enum class OsPlatform : uint32_t { Win32s = 0, Windows9x = 1, WindowsNT = 2 };

struct OsVersion {
  OsPlatform platform = OsPlatform::WindowsNT;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  bool server = false;  // a server edition (product type other than workstation)
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The Windows and system folders as the system reports them (normally
  // without a trailing backslash); "" when the call fails.
  virtual std::string WindowsDir() = 0;
  virtual std::string SystemDir() = 0;
  // The version the system really runs, not the one a compatibility layer
  // would report to an unmanifested program.
  virtual OsVersion Version() = 0;
  // Full path of the running executable.
  virtual std::string ExePath() = 0;
  // The value of the process's environment variable (names are compared
  // without regard to case); nothing when it is not set.
  virtual std::optional<std::string> EnvironmentVariable(const std::string& name) = 0;
  // Whether this process runs with an administrator's rights: elevated, or
  // an administrator where Windows has no consent prompt (before Vista, or
  // with it switched off). A standard user and an administrator's unelevated
  // run both answer false.
  virtual bool Elevated() = 0;
  // The calling thread's last-error code.
  virtual void SetLastError(uint32_t code) = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace tw
