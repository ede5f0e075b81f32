#pragma once
// Registry keys and values named by a full path that begins with the long
// root name, as the program's rows carry them
// ("HKEY_LOCAL_MACHINE\Software\Vendor\Key"). A path may end in a view
// suffix (" (32-bit view)", see FullKeyName): the routines then act in that
// view.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "routines/Backups.h"

namespace tw {

// Saves the key with all its subkeys into the backups (TBackups::SaveKey,
// with `page` and `what` for the index), then deletes it. The root is
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (letter case
// ignored); any other path (HKEY_USERS, HKEY_CURRENT_CONFIG among them) and
// a bare root are left alone and give Missing, as a key that is not there
// does. Names may hold any character, NUL and line breaks included. Refused or Failed, with no backup made, when
// the user may not change the key (a machine-wide key, for a program not run
// as administrator), and Refused or Failed too when it could not be deleted
// entirely; RegistryChangeFailure with the path tells the user. A backup
// that cannot be made throws BackupError, and nothing is deleted.
RegStatus DeleteRegKeyByPath(Registry& registry, TBackups& backups, const std::string& keyPath,
                             std::string_view page, std::string_view what);

// Saves the value into the backups, then deletes it, when the key and the
// value exist: Ok, Missing (no key, no value, or a root other than
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE), Refused or Failed (no backup is
// then made). BackupError, deleting nothing, when the backup cannot be made.
RegStatus DeleteRegValueByPath(Registry& registry, TBackups& backups, const std::string& keyPath,
                               const std::string& valueName, std::string_view page, std::string_view what);

// The root a full path begins with, when it is one of those three.
std::optional<RegRoot> RootOfFullPath(const std::string& keyPath);

}  // namespace tw
