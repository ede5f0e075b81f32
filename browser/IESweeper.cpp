#include "browser/IESweeper.h"

#include "browser/ServerRegistration.h"
#include "pagekit/RegistryFixes.h"

namespace tw {

std::string TIESweeper::Text(RegRoot root, const std::string& path, std::string_view name, RegView view) {
  OpenedKey key = registry_.OpenKey(root, path, RegAccess::Read, view);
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
  for (const RegView view : ReadViews(registry_, RegRoot::LocalMachine, kToolbarKey)) {
    OpenedKey key = registry_.OpenKey(RegRoot::LocalMachine, kToolbarKey, RegAccess::Read, view);
    if (!key) continue;
    for (const std::string& name : key->ValueNames())
      if (OnToolbar) OnToolbar(name, view);
  }
}

void TIESweeper::EnumExtensions() {
  for (const RegView view : ReadViews(registry_, RegRoot::LocalMachine, kToolButtonKey)) {
    OpenedKey key = registry_.OpenKey(RegRoot::LocalMachine, kToolButtonKey, RegAccess::Read, view);
    if (!key) continue;
    for (const std::string& name : key->SubkeyNames())
      if (OnExtension) OnExtension(name, view);
  }
}

std::string TIESweeper::ClassDescription(const std::string& classId, RegView view) {
  const RegPlace key = MachineClassKey(classId, view);
  return Text(key.root, key.path, "", view);
}

std::string TIESweeper::InprocServerPath(const std::string& classId, RegView view) {
  const RegPlace key = MachineClassKey(classId, view).Sub("InprocServer32");
  return Text(key.root, key.path, "", view);
}

std::string TIESweeper::ExtensionText(const std::string& classId, RegView view) {
  const std::string path = std::string(kToolButtonKey) + "\\" + classId;
  std::string text = Text(RegRoot::LocalMachine, path, "ButtonText", view);
  return text.empty() ? Text(RegRoot::LocalMachine, path, "MenuText", view) : text;
}

std::string TIESweeper::ExtensionHotIcon(const std::string& classId, RegView view) {
  return Text(RegRoot::LocalMachine, std::string(kToolButtonKey) + "\\" + classId, "HotIcon", view);
}

}  // namespace tw
