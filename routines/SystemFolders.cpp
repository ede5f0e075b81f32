#include "routines/SystemFolders.h"

namespace tw {

namespace {
constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
}  // namespace

std::string GetWindowsDir(SystemInfo& system) { return system.WindowsDir(); }
std::string GetSystemDir(SystemInfo& system) { return system.SystemDir(); }

std::string UserShellFolder(Registry& registry, const char* name) {
  try {
    const OpenedKey key = registry.OpenKey(RegRoot::CurrentUser, kShellFoldersKey, RegAccess::Read);
    return key ? key->ReadString(name) : std::string();
  } catch (...) {
    return {};
  }
}

}  // namespace tw
