#include "routines/RegistryRoutines.h"

#include "common/Text.h"
#include "routines/StringList.h"

namespace tw {

std::optional<RegRoot> RootOfFullPath(const std::string& keyPath) {
  // The 6th and 7th characters pick the root, and the whole first part must
  // be that root's name: "HKEY_CURRENT_CONFIG" also has "CU" there and must
  // not reach HKEY_CURRENT_USER.
  const std::string first = keyPath.substr(0, keyPath.find('\\'));
  for (RegRoot root : {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine})
    if (AsciiEqualsNoCase(first, RegRootName(root))) return root;
  return std::nullopt;
}

RegStatus DeleteRegKeyByPath(Registry& registry, TBackups& backups, const std::string& keyPath,
                             std::string_view page, std::string_view what) {
  std::string path = keyPath;
  const RegView view = TakeViewSuffix(path);
  const auto root = RootOfFullPath(path);
  const size_t slash = path.find('\\');
  // Without a key below the root there is nothing to delete: a root is never deleted.
  if (!root || slash == std::string::npos || NormalizeKeyPath(path.substr(slash)).empty()) return RegStatus::Missing;
  const std::string key = path.substr(slash);
  try {
    // A key the user may not change is refused before anything is saved.
    auto opened = registry.OpenKey(*root, key, RegAccess::Change, view);
    if (!opened) return opened.status;
  } catch (const RegistryError&) {
    // A key the adapter can not name (such as a name that is not UTF-8 text) can not be reached.
    return RegStatus::Missing;
  }
  backups.SaveKey(*root, key, view, page, what);
  return registry.DeleteKey(*root, key, view);
}

RegStatus DeleteRegValueByPath(Registry& registry, TBackups& backups, const std::string& keyPath,
                               const std::string& valueName, std::string_view page, std::string_view what) {
  std::string path = keyPath;
  const RegView view = TakeViewSuffix(path);
  const auto root = RootOfFullPath(path);
  if (root != RegRoot::CurrentUser && root != RegRoot::LocalMachine) return RegStatus::Missing;
  const auto parts = SplitString(path, "\\");
  std::string key;
  for (size_t i = 1; i < parts.size(); ++i) key += "\\" + parts[i];
  OpenedKey opened{RegStatus::Missing};
  try {
    // Read first: a value that is not there needs no right to change the key.
    auto reader = registry.OpenKey(*root, key, RegAccess::Read, view);
    if (!reader || !reader->ValueExists(valueName)) return RegStatus::Missing;
    opened = registry.OpenKey(*root, key, RegAccess::Change, view);
    if (!opened) return opened.status;
  } catch (const RegistryError&) {
    return RegStatus::Missing;
  }
  backups.SaveValue(*root, key, view, valueName, page, what);
  return opened->DeleteValue(valueName);
}

}  // namespace tw
