#pragma once
// Rights of folders and of the running program's token, shared by the file
// system and system information adapters. Does not include <windows.h>.
#include <string>

namespace tw {

// The program's token is elevated; where Windows knows no elevation, its
// user belongs to Administrators. False when the token cannot be read.
bool Win32TokenIsElevated();
// See FileSystem::WritableByStandardUsers and FileSystem::CreateAdminOnlyFolder.
bool Win32FolderWritableByStandardUsers(const std::string& folder);
bool Win32CreateAdminOnlyFolder(const std::string& folder);

}  // namespace tw
