#include "routines/CommandPath.h"

#include "common/Text.h"
#include "routines/SystemFolders.h"

namespace tw {
namespace {

void ReplaceAll(std::string& text, std::string_view marker, std::string_view with) {
  size_t at = 0;
  while ((at = text.find(marker, at)) != std::string::npos) {
    text.replace(at, marker.size(), with);
    // Go on after the inserted text, so a folder that holds the marker
    // itself is not replaced again.
    at += with.size();
  }
}

void CutAt(std::string& text, std::string_view marker) {
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.resize(at);
}

}  // namespace

std::string ExpandEnvironmentVariables(std::string_view text, SystemInfo& system) {
  std::string expanded;
  expanded.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('%', at);
    const size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      expanded.append(text.substr(at));
      break;
    }
    expanded.append(text.substr(at, open - at));
    const std::string name(text.substr(open + 1, close - open - 1));
    const std::optional<std::string> value = name.empty() ? std::nullopt : system.EnvironmentVariable(name);
    if (value) {
      expanded.append(*value);
      at = close + 1;
    } else {
      // Not a variable: its closing sign may open the next reference.
      expanded.append(text.substr(open, close - open));
      at = close;
    }
  }
  return expanded;
}

std::string TrimAtOrBelow(std::string_view text, char limit) {
  const auto low = [limit](char c) { return static_cast<unsigned char>(c) <= static_cast<unsigned char>(limit); };
  while (!text.empty() && low(text.front())) text.remove_prefix(1);
  while (!text.empty() && low(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string NormalizeCommandPath(std::string_view command, std::string_view windowsDir) {
  std::string path(command);
  CutAt(path, "/");
  ReplaceAll(path, "\\SystemRoot", windowsDir);
  ReplaceAll(path, "\\??\\", "");
  path = AsciiUpper(path);
  ReplaceAll(path, "%SYSTEMROOT%", windowsDir);
  ReplaceAll(path, "%1", "");
  CutAt(path, ",");
  CutAt(path, " -");
  return TrimAtOrBelow(path, '"');
}

std::string NormalizeCommandPath(std::string_view command, SystemInfo& system) {
  return NormalizeCommandPath(command, GetWindowsDir(system));
}

}  // namespace tw
