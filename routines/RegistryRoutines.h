#pragma once
// Deleting registry keys and values at a place (RegPlace: root, path and
// view), with the backup first, as the program's fixes do.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "routines/Backups.h"

namespace tw {

// Saves the key with all its subkeys into the backups (TBackups::SaveKey,
// with `page` and `what` for the index), then deletes it, in the place's
// view and under any root; names may hold any character, NUL and line
// breaks included. Ok when it is gone; Missing when it was not there;
// Refused or Failed, with no
// backup made, when the user may not change the key (a machine-wide key or
// HKEY_USERS\.DEFAULT, for a program not run as administrator). Refused or
// Failed too when it could not be deleted entirely, and Failed when the key
// is still there after the system reported it deleted, or when the place is
// a bare root (never deleted). RegistryChangeFailure with the place's full
// name tells the user. A backup that cannot be made throws BackupError, and
// nothing is deleted.
RegStatus DeleteRegKey(Registry& registry, TBackups& backups, const RegPlace& key, std::string_view page,
                       std::string_view what);

// Saves the value of the key at `key` into the backups, then deletes it,
// when the key and the value exist: Ok (the value is gone), Missing (no key,
// no value), Refused or Failed (no backup is then made; Failed also when the
// value is still there afterwards). BackupError, deleting nothing, when the
// backup cannot be made.
RegStatus DeleteRegValue(Registry& registry, TBackups& backups, const RegPlace& key, const std::string& valueName,
                         std::string_view page, std::string_view what);

// Saves the value of the existing key at `key`, then writes `text` over it
// as a REG_SZ: Ok, Missing (no key), Refused or Failed (no backup made, or
// the write refused). BackupError, writing nothing, when the backup cannot
// be made.
RegStatus OverwriteRegString(Registry& registry, TBackups& backups, const RegPlace& key, const std::string& valueName,
                             const std::string& text, std::string_view page, std::string_view what);

// The root a stored full key name begins with ("HKEY_USERS\..."), any of
// the five, letter case ignored; nothing when it begins with none.
std::optional<RegRoot> RootOfFullPath(std::string_view keyPath);

}  // namespace tw
