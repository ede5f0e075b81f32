#pragma once
// Facts about the running system: its folders, its true version, the
// running program's own path and whether it runs with an administrator's
// rights.
#include <cstdint>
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
  // The program runs with an administrator's rights: its token is elevated
  // (Windows Vista and later), or, where Windows knows no elevation, its
  // user belongs to the Administrators group. False when it cannot be told.
  virtual bool IsElevated() = 0;
  // The calling thread's last-error code.
  virtual void SetLastError(uint32_t code) = 0;
  virtual uint32_t LastError() = 0;
};

}  // namespace tw
