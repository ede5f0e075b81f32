#pragma once
// Registry keys and values named by a full path that begins with the long
// root name, as the program's rows carry them
// ("HKEY_LOCAL_MACHINE\Software\Vendor\Key"). A path may end in a view
// suffix (" (32-bit view)", see FullKeyName): the routines then act in that
// view.
#include <optional>
#include <string>

#include "platform/Registry.h"

namespace tw {

// Deletes the key with all its subkeys. The root is HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (letter case ignored); any other
// path (HKEY_USERS, HKEY_CURRENT_CONFIG among them), a bare root and a path
// holding a NUL are left alone and give Missing, as a key that is not there
// does. Refused or Failed when the key could not be deleted (a machine-wide
// key, for a program not run as administrator); RegistryChangeFailure with
// the path tells the user.
RegStatus DeleteRegKeyByPath(Registry& registry, const std::string& keyPath);

// Deletes the value when the key and the value exist: Ok, Missing (no key, no
// value, or a root other than HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE),
// Refused or Failed.
RegStatus DeleteRegValueByPath(Registry& registry, const std::string& keyPath, const std::string& valueName);

// The root a full path begins with, when it is one of those three.
std::optional<RegRoot> RootOfFullPath(const std::string& keyPath);

}  // namespace tw
