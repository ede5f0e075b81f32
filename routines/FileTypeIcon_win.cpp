#include "routines/FileTypeIcon_win.h"

#include <shellapi.h>

#include <string>

#include "platform/win32/Win32Platform.h"
#include "routines/CommandPath.h"

namespace tw {

HICON GetFileTypeIcon(std::string_view command, bool smallIcon) {
  const std::string path = NormalizeCommandPath(command, *CreateWin32SystemInfo());
  SHFILEINFOA info{};
  UINT flags = SHGFI_ICON | SHGFI_USEFILEATTRIBUTES;
  if (smallIcon) flags |= SHGFI_SMALLICON;
  if (!SHGetFileInfoA(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags)) return nullptr;
  return info.hIcon;
}

std::string FileTypeOfCommand(std::string_view command) {
  const std::string path = NormalizeCommandPath(command, *CreateWin32SystemInfo());
  const size_t name = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) return "";
  return path.substr(dot);
}

}  // namespace tw
