#pragma once
// The file system's checked calls (FileSystem::CheckedOpen, CheckedMove,
// CheckedRemove): a file opened without following a junction or link, made
// sure of by the name the system gives the open file, and moved or deleted
// through that handle. Does not include <windows.h>.
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace tw {

CheckedOutcome Win32CheckedOpen(const std::string& path, FileIdentity* identity);
CheckedOutcome Win32CheckedMove(const std::string& from, const std::string& to, std::optional<FileIdentity> expected);
CheckedOutcome Win32CheckedRemove(const std::string& path, std::optional<FileIdentity> expected);

}  // namespace tw
