#include "routines/RegistryRoutines.h"

#include "common/Text.h"

namespace tw {

std::optional<RegRoot> RootOfFullPath(std::string_view keyPath) {
  // The whole first part must be the root's name: "HKEY_CURRENT_CONFIG"
  // must not pass for HKEY_CURRENT_USER.
  const std::string_view first = keyPath.substr(0, keyPath.find('\\'));
  for (RegRoot root : kRegRoots)
    if (AsciiEqualsNoCase(first, RegRootName(root))) return root;
  return std::nullopt;
}

RegStatus DeleteRegKey(Registry& registry, TBackups& backups, const RegPlace& key, std::string_view page,
                       std::string_view what) {
  // A root is never deleted: the place names nothing that could go.
  if (NormalizeKeyPath(key.path).empty()) return RegStatus::Failed;
  try {
    // A key the user may not change is refused before anything is saved.
    auto opened = registry.OpenKey(key.root, key.path, RegAccess::Change, key.view);
    if (!opened) return opened.status;
  } catch (const RegistryError&) {
    // A key the adapter can not name (such as a name that is not UTF-8 text) can not be reached.
    return RegStatus::Missing;
  }
  backups.SaveKey(key.root, key.path, key.view, page, what);
  const RegStatus status = registry.DeleteKey(key.root, key.path, key.view);
  if (status != RegStatus::Ok && status != RegStatus::Missing) return status;
  // Only a key that is gone counts as removed, whatever the system said.
  return registry.KeyExists(key.root, key.path, key.view) ? RegStatus::Failed : status;
}

RegStatus DeleteRegValue(Registry& registry, TBackups& backups, const RegPlace& key, const std::string& valueName,
                         std::string_view page, std::string_view what) {
  OpenedKey opened{RegStatus::Missing};
  try {
    // Read first: a value that is not there needs no right to change the key.
    auto reader = registry.OpenKey(key.root, key.path, RegAccess::Read, key.view);
    if (!reader || !reader->ValueExists(valueName)) return RegStatus::Missing;
    opened = registry.OpenKey(key.root, key.path, RegAccess::Change, key.view);
    if (!opened) return opened.status;
  } catch (const RegistryError&) {
    return RegStatus::Missing;
  }
  backups.SaveValue(key.root, key.path, key.view, valueName, page, what);
  const RegStatus status = opened->DeleteValue(valueName);
  if (status != RegStatus::Ok && status != RegStatus::Missing) return status;
  return opened->ValueExists(valueName) ? RegStatus::Failed : status;
}

RegStatus OverwriteRegString(Registry& registry, TBackups& backups, const RegPlace& key, const std::string& valueName,
                             const std::string& text, std::string_view page, std::string_view what) {
  OpenedKey opened = registry.OpenKey(key.root, key.path, RegAccess::Change, key.view);
  if (!opened) return opened.status;
  backups.SaveValue(key.root, key.path, key.view, valueName, page, what);
  try {
    opened->WriteString(valueName, text, RegType::String);
  } catch (const RegistryError& error) {
    return error.Status() == RegStatus::Refused ? RegStatus::Refused : RegStatus::Failed;
  }
  return RegStatus::Ok;
}

}  // namespace tw
