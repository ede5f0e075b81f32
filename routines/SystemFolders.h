#pragma once
// The Windows folder and the system folder as the system reports them, and
// the current user's shell folders as the registry lists them.
#include <string>

#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace tw {

// Normally without a trailing backslash (C:\WINDOWS); "" when the call fails.
std::string GetWindowsDir(SystemInfo& system);
std::string GetSystemDir(SystemInfo& system);

// The current user's shell folder `name` ("Cookies", "AppData"), without a
// trailing backslash; "" when the key or the value is missing (or the value
// is no text): one odd value never stops a scan or a list.
std::string UserShellFolder(Registry& registry, const char* name);
inline std::string GetCookieFolder(Registry& registry) { return UserShellFolder(registry, "Cookies"); }

}  // namespace tw
