#pragma once
// Keys and values whose names hold a NUL character. The registry counts the
// length of its names, so such names exist (spyware makes them to hide from
// tools that cut names at the NUL), but every RegXxx function takes a
// NUL-ended name and would act on another key or value. These go through the
// native calls of ntdll instead, which take counted names. The adapter uses
// them only for names holding a NUL; everything else keeps to the ordinary
// calls (the native ones cannot reach the merged HKEY_CLASSES_ROOT).
//
// Names and text are the program's UTF-8 (the manifest's code page), turned
// into UTF-16 as the A functions turn them. Each function answers a Win32
// error code, as the RegXxx functions do.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace tw::native {

// A real handle of the root, for opening a key right below it by a counted
// name (the predefined handles such as HKEY_CURRENT_USER mean nothing to
// ntdll). HKEY_CLASSES_ROOT gives the machine's classes: a key of the user's
// classes whose first name holds a NUL is not reached.
LONG OpenRoot(RegRoot root, REGSAM rights, HKEY* key);

// Opens (or with `create` makes, level by level) the key at `path` below
// the open key `parent`; `rights` includes the view flag.
LONG OpenBelow(HKEY parent, std::string_view path, REGSAM rights, bool create, HKEY* key);

LONG QueryValue(HKEY key, std::string_view name, RegValue& value);
LONG SetValue(HKEY key, std::string_view name, const RegValue& value);
LONG DeleteValue(HKEY key, std::string_view name);
// Deletes the open key, which must have no subkeys and be opened with DELETE.
LONG DeleteKey(HKEY key);

}  // namespace tw::native
