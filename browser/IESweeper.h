#pragma once
// TIESweeper: reads the browser's three kinds of extensions from the
// registry and reports each to a callback: context-menu entries (per user),
// toolbars and tool buttons (machine-wide, in both views where 64-bit
// Windows keeps them apart), with the class names, server paths and button
// texts the extension page shows, each read in the view its toolbar or
// button was found in. It only reads; the page makes its changes through the
// backed-up registry fixes.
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
  std::function<void(const std::string& classId, RegView view)> OnToolbar;
  std::function<void(const std::string& classId, RegView view)> OnExtension;
  std::function<void(const std::string& menuText, const std::string& target)> OnMenuExtension;

  // A missing key lists nothing.
  void EnumMenuExtensions();
  void EnumToolbars();
  void EnumExtensions();

  // "" when absent (or not text). Read from the machine's classes, as the
  // toolbars are machine-wide (MachineClassKey).
  std::string ClassDescription(const std::string& classId, RegView view = RegView::Native);
  std::string InprocServerPath(const std::string& classId, RegView view = RegView::Native);
  // "ButtonText", else "MenuText".
  std::string ExtensionText(const std::string& classId, RegView view = RegView::Native);
  std::string ExtensionHotIcon(const std::string& classId, RegView view = RegView::Native);

 private:
  std::string Text(RegRoot root, const std::string& path, std::string_view name, RegView view = RegView::Native);

  Registry& registry_;
};

}  // namespace tw
