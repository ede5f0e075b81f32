#include "platform/ScheduledTasks.h"

#include "common/Text.h"

namespace tw {

std::string TaskFolderOf(std::string_view path) {
  const size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos || cut == 0) return "\\";
  return std::string(path.substr(0, cut));
}

std::string TaskNameOf(std::string_view path) {
  const size_t cut = path.rfind('\\');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool IsTaskPath(std::string_view path) {
  if (path.size() < 2 || path[0] != '\\' || path.back() == '\\') return false;
  return path.find("\\\\") == std::string_view::npos;
}

bool IsWindowsTaskPath(std::string_view path) {
  constexpr std::string_view kWindows = "\\Microsoft\\";
  return path.size() > kWindows.size() && AsciiEqualsNoCase(path.substr(0, kWindows.size()), kWindows);
}

}  // namespace tw
