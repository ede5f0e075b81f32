#pragma once
// Which program files belong to Windows, for the process and service pages:
// neither removes one.
#include <string>

#include "platform/Shell.h"
#include "platform/SystemInfo.h"

namespace tw {

// Its version information names Microsoft as its maker, exactly.
bool IsWindowsSystemFile(Shell& shell, const std::string& file);
// Its version information names no maker at all (Wine's own files name none).
bool NamesNoMaker(Shell& shell, const std::string& file);
// It lies in the Windows folder (or below), which holds the system's own
// programs even where they name no maker (Wine's carry none); compared as
// paths (PathKey).
bool InWindowsFolder(SystemInfo& system, const std::string& file);

}  // namespace tw
