#pragma once
// The file-type command keys the association page checks and the default
// open commands it restores: filled once at start-up, read by that page.
#include <array>
#include <string>
#include <string_view>

namespace tw {

struct AssociationTables {
  // Key paths under HKEY_CLASSES_ROOT, from "\regedit\shell\open\command" to "\AVIFile\shell\open\command".
  std::array<std::string, 20> AssocKeyPaths;
  // The default commands of the first 11 key paths.
  std::array<std::string, 11> AssocDefaultCommands;
};

// The tables, the help viewer's command placed in `windowsDir` (the Windows
// folder as the system reports it).
AssociationTables MakeAssociationTables(std::string_view windowsDir);

}  // namespace tw
