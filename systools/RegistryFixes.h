#pragma once
// The system tools' changes to the registry, in one place: each deletion or
// overwrite first keeps what was there, and reports what became of it, so a
// page can tell the user about a refusal instead of passing over it.
#include <string>
#include <string_view>

#include "app/AppContext.h"
#include "platform/Registry.h"

namespace tw {

// Deletes the key (full path beginning with the long root name, optionally
// ending in a view suffix) with all its subkeys. `page` and `what` name the
// fix for the backups.
RegStatus RemoveRegistryKey(TAppContext& context, const std::string& fullKeyPath, std::string_view page,
                            std::string_view what);

// Writes a string as the key's default value, making the key when it is
// missing: Ok, or why the change was refused.
RegStatus WriteDefaultString(TAppContext& context, RegRoot root, const std::string& path, const std::string& text,
                             std::string_view page, std::string_view what);

// Tells the user that a change of the key failed, with the reason
// (RegistryChangeFailure), in a box titled `caption`.
void ReportChangeFailure(TAppContext& context, const std::string& fullKeyName, RegStatus status,
                         const std::string& caption);

// The key's text value, or "" when it is missing or is not text: one odd
// value never stops a list.
std::string ReadTextOrEmpty(RegistryKey& key, std::string_view name);

}  // namespace tw
