#pragma once
// Folders that lead to another, for the Windows tests: a junction where the
// system makes one, and under Wine, which makes none (FSCTL_SET_REPARSE_POINT
// answers ERROR_NOT_SUPPORTED, CreateSymbolicLinkW answers TRUE and makes
// nothing), a Unix symbolic link, which Wine lists as a folder with the
// reparse-point attribute and follows as Windows follows a junction
// (docs/platform.md).
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>

namespace tw::test {

// Makes `link` a new folder and turns it into a junction to the folder
// `target` (FSCTL_SET_REPARSE_POINT with a mount-point buffer); the error
// of the step that failed when it cannot (nothing is left of the link then),
// ERROR_SUCCESS when made.
inline DWORD MakeMountPoint(const std::string& link, const std::string& target) {
  // The reparse data of a mount point: tag, length, then the offsets and
  // lengths of the two names and the names, each NUL-ended ("\??\" form
  // first, the name shown second).
  struct MountPointData {
    DWORD tag;
    WORD length;
    WORD reserved;
    WORD substituteOffset, substituteLength, printOffset, printLength;
    WCHAR names[2 * MAX_PATH + 16];
  };
  const std::wstring shown(target.begin(), target.end());
  const std::wstring substitute = L"\\??\\" + shown;
  if (substitute.size() + shown.size() + 2 > 2 * MAX_PATH + 16) return ERROR_FILENAME_EXCED_RANGE;
  if (!CreateDirectoryA(link.c_str(), nullptr)) return GetLastError();
  HANDLE folder = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    RemoveDirectoryA(link.c_str());
    return error;
  }
  MountPointData data{};
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data.printOffset = static_cast<WORD>(data.substituteLength + sizeof(WCHAR));
  data.printLength = static_cast<WORD>(shown.size() * sizeof(WCHAR));
  std::memcpy(data.names, substitute.c_str(), data.substituteLength);
  std::memcpy(reinterpret_cast<char*>(data.names) + data.printOffset, shown.c_str(), data.printLength);
  data.length = static_cast<WORD>(4 * sizeof(WORD) + data.printOffset + data.printLength + sizeof(WCHAR));
  DWORD returned = 0;
  const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, data.length + 8, nullptr, 0, &returned,
                                    nullptr) != 0;
  const DWORD error = made ? ERROR_SUCCESS : GetLastError();
  CloseHandle(folder);
  if (!made) RemoveDirectoryA(link.c_str());
  return error;
}

// Under Wine only: the Unix symbolic link `link` to `target`, made by
// /bin/ln, which Wine starts as it starts a Windows program. False when it
// could not be made (or not under Wine).
inline bool MakeUnixLink(const std::string& link, const std::string& target) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  const auto unixPath = [unixName](const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    std::string text = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return text;
  };
  const size_t slash = link.find_last_of('\\');
  const std::string folder = unixPath(link.substr(0, slash));
  const std::string to = unixPath(target);
  if (folder.empty() || to.empty()) return false;
  // -T: never a link made inside a folder of that name.
  std::string command = "/bin/ln -sT \"" + to + "\" \"" + folder + "/" + link.substr(slash + 1) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA("Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine neither waits for a Unix program nor gives its exit code: the link
  // tells, once it is there.
  for (int waited = 0; waited < 10000; waited += 10) {
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

// Under Wine only: removes the Unix link itself (by /bin/rm: Wine's own
// calls remove no folder link, RemoveDirectory of one removes the folder it
// leads to when that is empty, and DeleteFile of a link to a file deletes
// the file it leads to). False when it is still there.
inline bool RemoveUnixLink(const std::string& link) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  const std::wstring wide(link.begin(), link.end());
  char* name = unixName(wide.c_str());
  if (!name) return false;
  std::string command = std::string("/bin/rm -f \"") + name + "\"";
  HeapFree(GetProcessHeap(), 0, name);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA("Z:\\bin\\rm", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A dangling link has no attributes: the folder's listing tells.
  const auto listed = [&link] {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(link.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
  };
  for (int waited = 0; waited < 10000; waited += 10) {
    if (!listed() && GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

// Whether the Unix links stand in for junctions: under Wine.
inline bool LinksAreUnixLinks() {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

// `link` (a new name) leads to the folder `target`: a junction, or under
// Wine a Unix symbolic link.
inline bool MakeFolderLink(const std::string& link, const std::string& target) {
  return LinksAreUnixLinks() ? MakeUnixLink(link, target) : MakeMountPoint(link, target) == ERROR_SUCCESS;
}

// Removes the link made by MakeFolderLink, never what it leads to (under
// Wine RemoveDirectory of a link removes the folder it leads to, when empty).
inline bool RemoveFolderLink(const std::string& link) {
  return LinksAreUnixLinks() ? RemoveUnixLink(link) : RemoveDirectoryA(link.c_str()) != 0;
}

}  // namespace tw::test
