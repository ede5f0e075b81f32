#pragma once
// Which program files belong to Windows, for the process and service pages:
// neither removes one.
#include <optional>
#include <string>

#include "platform/CodeSignatures.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"

namespace tw {

// Its signature verifies as Microsoft's; or it carries none (or its verdict
// is not known yet: none given) and its version information names Microsoft
// as its maker, exactly. A signature that does not verify, or verifies as
// another's, makes it no system file whatever its version information
// claims. Unsigned files keep the version rule: Wine's own are not signed.
bool IsWindowsSystemFile(Shell& shell, const std::string& file, const std::optional<TSignature>& signature);
// Its version information names no maker at all (Wine's own files name none).
bool NamesNoMaker(Shell& shell, const std::string& file);
// It lies in the Windows folder (or below), which holds the system's own
// programs even where they name no maker (Wine's carry none); compared as
// paths (PathKey).
bool InWindowsFolder(SystemInfo& system, const std::string& file);

}  // namespace tw
