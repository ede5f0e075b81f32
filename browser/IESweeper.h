#pragma once
// TIESweeper: reads the browser's three kinds of extensions from the
// registry and reports each to a callback: context-menu entries (per user),
// toolbars and tool buttons (machine-wide), with the class names, server
// paths and button texts the extension page shows. It only reads; the page
// makes its changes through the backed-up registry fixes.
#include <functional>
#include <string>

#include "platform/Registry.h"

namespace tw {

inline constexpr char kMenuExtensionKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\MenuExt";
inline constexpr char kToolbarKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
inline constexpr char kToolButtonKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";

class TIESweeper {
 public:
  explicit TIESweeper(Registry& registry) : registry_(registry) {}

  // Each is called only when set.
  std::function<void(const std::string& classId)> OnToolbar;
  std::function<void(const std::string& classId)> OnExtension;
  std::function<void(const std::string& menuText, const std::string& target)> OnMenuExtension;

  // A missing key lists nothing.
  void EnumMenuExtensions();
  void EnumToolbars();
  void EnumExtensions();

  // "" when absent (or not text).
  std::string ClassDescription(const std::string& classId);
  std::string InprocServerPath(const std::string& classId);
  // "ButtonText", else "MenuText".
  std::string ExtensionText(const std::string& classId);
  std::string ExtensionHotIcon(const std::string& classId);

 private:
  std::string Text(RegRoot root, const std::string& path, std::string_view name);

  Registry& registry_;
};

}  // namespace tw
