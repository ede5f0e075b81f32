#pragma once
// The one place that turns a command text from the registry or the shell
// (quoted, with switches, a DLL entry point, %1, \SystemRoot, \??\ or
// %SystemRoot%) into the path of the file it runs.
#include <string>
#include <string_view>

#include "platform/SystemInfo.h"

namespace tw {

// The steps, in order: cut at the first "/"; "\SystemRoot" -> Windows folder;
// drop "\??\"; upper-case a-z; "%SYSTEMROOT%" -> Windows folder (as reported,
// not upper-cased); drop "%1"; cut at the first ","; cut at the first " -";
// trim bytes 0x00-0x22 from both ends. Every occurrence of a marker is
// replaced. The result may be empty or name no existing file.
std::string NormalizeCommandPath(std::string_view command, std::string_view windowsDir);
// The same with the Windows folder the system reports (GetWindowsDir).
std::string NormalizeCommandPath(std::string_view command, SystemInfo& system);

// Every %NAME% of a variable the process's environment sets replaced by its
// value, as Windows expands a REG_EXPAND_SZ text: a reference to a variable
// that is not set stays as it is, and the values are not expanded again.
std::string ExpandEnvironmentVariables(std::string_view text, SystemInfo& system);

// Removes every byte at or below `limit` from both ends.
std::string TrimAtOrBelow(std::string_view text, char limit);

}  // namespace tw
