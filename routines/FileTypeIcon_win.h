#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace tw {

// The icon of the file type of the file a command text runs: the text is
// normalised (NormalizeCommandPath) and the shell is asked by name only, so a
// missing file still gets its type's icon. The caller owns the icon
// (DestroyIcon); nullptr when the shell has none.
HICON GetFileTypeIcon(std::string_view command, bool smallIcon);

// The name extension (".exe"; "" for none) of the file a command text runs,
// which is all that GetFileTypeIcon's icon depends on.
std::string FileTypeOfCommand(std::string_view command);

}  // namespace tw
