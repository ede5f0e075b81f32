#include "browser/IESweeper.h"

#include "pagekit/RegistryFixes.h"

namespace tw {

std::string TIESweeper::Text(RegRoot root, const std::string& path, std::string_view name) {
  OpenedKey key = registry_.OpenKey(root, path, RegAccess::Read);
  return key ? ReadTextOrEmpty(*key, name) : std::string();
}

void TIESweeper::EnumMenuExtensions() {
  OpenedKey key = registry_.OpenKey(RegRoot::CurrentUser, kMenuExtensionKey, RegAccess::Read);
  if (!key) return;
  for (const std::string& name : key->SubkeyNames()) {
    const std::string target = Text(RegRoot::CurrentUser, std::string(kMenuExtensionKey) + "\\" + name, "");
    if (OnMenuExtension) OnMenuExtension(name, target);
  }
}

void TIESweeper::EnumToolbars() {
  OpenedKey key = registry_.OpenKey(RegRoot::LocalMachine, kToolbarKey, RegAccess::Read);
  if (!key) return;
  for (const std::string& name : key->ValueNames())
    if (OnToolbar) OnToolbar(name);
}

void TIESweeper::EnumExtensions() {
  OpenedKey key = registry_.OpenKey(RegRoot::LocalMachine, kToolButtonKey, RegAccess::Read);
  if (!key) return;
  for (const std::string& name : key->SubkeyNames())
    if (OnExtension) OnExtension(name);
}

std::string TIESweeper::ClassDescription(const std::string& classId) {
  return Text(RegRoot::ClassesRoot, "CLSID\\" + classId, "");
}

std::string TIESweeper::InprocServerPath(const std::string& classId) {
  return Text(RegRoot::ClassesRoot, "CLSID\\" + classId + "\\InprocServer32", "");
}

std::string TIESweeper::ExtensionText(const std::string& classId) {
  const std::string path = std::string(kToolButtonKey) + "\\" + classId;
  std::string text = Text(RegRoot::LocalMachine, path, "ButtonText");
  return text.empty() ? Text(RegRoot::LocalMachine, path, "MenuText") : text;
}

std::string TIESweeper::ExtensionHotIcon(const std::string& classId) {
  return Text(RegRoot::LocalMachine, std::string(kToolButtonKey) + "\\" + classId, "HotIcon");
}

}  // namespace tw
