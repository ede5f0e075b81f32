#pragma once
// The system tools' changes to the registry, in one place: each deletion or
// overwrite first saves what is there into the backups and goes ahead only
// when that worked, and a change that could not be made is told to the user
// (in a box titled `caption`), never passed over.
#include <string>
#include <string_view>

#include "pagekit/AppContext.h"
#include "platform/Registry.h"

namespace tw {

// Deletes the key at the place with all its subkeys, after saving it.
// `page` and `what` name the fix in the backups. True when the key is gone
// (or was not there).
bool RemoveRegistryKey(TAppContext& context, const RegPlace& key, std::string_view page, std::string_view what,
                       const std::string& caption);

// Deletes one value of the key, after saving it. True when the value is
// gone (or was not there).
bool RemoveRegistryValue(TAppContext& context, const RegPlace& key, const std::string& name, std::string_view page,
                         std::string_view what, const std::string& caption);

// Writes a string as the default value of the key below `root` (in the
// program's own view), making the key when it is missing, after saving the
// value there. True when written.
bool WriteDefaultString(TAppContext& context, RegRoot root, const std::string& path, const std::string& text,
                        std::string_view page, std::string_view what, const std::string& caption);

// The key's text value, or "" when it is missing or is not text: one odd
// value never stops a list.
std::string ReadTextOrEmpty(RegistryKey& key, std::string_view name);

}  // namespace tw
