#include "systools/ShellExtensions.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "pagekit/RegistryFixes.h"
#include "routines/OpenDirectory.h"

namespace tw {

namespace {

constexpr char kRecycleBinShell[] = "\\CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\Shell";

struct Group {
  const char* type;
  const char* base;  // below HKEY_CLASSES_ROOT, without a trailing backslash
  // The verb's command is read from this subkey ("" for handlers, whose
  // default value is their class id and is shown as the value).
  const char* commandKey;
  // Verbs and handlers listed only when their default value is not empty.
  bool needsDefault;
  // The verb is named by its key rather than by its text.
  bool namedByKey;
  std::initializer_list<std::string_view> marked;  // names Windows needs itself
  int image;
};

// Images of the shared list: 1 document, 27 settings, 29 recycle bin,
// 3 folder, 11 open folder, 5 drive.
const std::array<Group, 7> kGroups = {{
    {"All File(Shell)", "\\*\\shell", "Command", false, false, {}, 1},
    {"All File(ContextMenu)", "\\*\\shellex\\ContextMenuHandlers", "", false, true,
     {"Offline Files", "Open With", "Open With EncryptionMenu"}, 27},
    {"Recycle Bin(ContextMenu)", kRecycleBinShell, "command", false, true, {}, 29},
    {"Directory(Shell)", "\\Directory\\shell", "command", true, false, {"Offline Files", "Sharing"}, 3},
    {"Directory(ContextMenu)", "\\Directory\\shellex\\ContextMenuHandlers", "", true, true,
     {"Offline Files", "Sharing"}, 3},
    {"Folder(ContextMenu)", "\\Folder\\shellex\\ContextMenuHandlers", "", true, true, {}, 11},
    {"Drive(ContextMenu)", "\\Drive\\shellex\\ContextMenuHandlers", "", true, true, {"Offline Files", "Sharing"}, 5},
}};

bool IsClassId(std::string_view name) {
  return name.size() == 38 && name.front() == '{' && name.back() == '}';
}

std::string Marked(std::string name, const Group& group) {
  for (std::string_view mark : group.marked)
    if (name == mark) return name + kDoNotRemoveMark;
  return name;
}

void AddGroup(Registry& registry, const Group& group, std::vector<TShellRow>& rows) {
  // A missing base key is no error: the group has no entries.
  OpenedKey base = registry.OpenKey(RegRoot::ClassesRoot, group.base, RegAccess::Read);
  if (!base) return;
  const bool verbs = *group.commandKey != '\0';
  for (const std::string& name : base->SubkeyNames()) {
    const std::string key = std::string(group.base) + "\\" + name;
    OpenedKey entry = registry.OpenKey(RegRoot::ClassesRoot, key, RegAccess::Read);
    const std::string value = entry ? ReadTextOrEmpty(*entry, "") : std::string();
    TShellRow row{group.type, {}, {}, key, group.image};
    if (verbs) {
      // The verb's text is what the menu shows; Windows shows the key name when it is empty.
      if (group.needsDefault && value.empty()) continue;
      row.ItemName = Marked(group.namedByKey ? name : value, group);
      if (OpenedKey command = registry.OpenKey(RegRoot::ClassesRoot, key + "\\" + group.commandKey, RegAccess::Read))
        row.Value = ReadTextOrEmpty(*command, "");
    } else {
      // A handler may be registered as a key named by its class id with no
      // default value: Explorer loads it all the same, so it is listed.
      if (group.needsDefault && value.empty() && !IsClassId(name)) continue;
      row.ItemName = Marked(name, group);
      row.Value = value.empty() && IsClassId(name) ? name : value;
    }
    rows.push_back(std::move(row));
  }
}

// The file a handler's class loads Explorer with.
std::string HandlerServer(Registry& registry, const std::string& classId) {
  OpenedKey server = registry.OpenKey(RegRoot::ClassesRoot, "\\CLSID\\" + classId + "\\InprocServer32", RegAccess::Read);
  return server ? ReadTextOrEmpty(*server, "") : std::string();
}

}  // namespace

void TShellExtensions::ToolButton32Click() {
  ShellList.clear();
  Selected = -1;
  for (const Group& group : kGroups) AddGroup(context_.platform.registry, group, ShellList);
}

const std::string& TShellExtensions::FileOf(const TShellRow& row) const {
  if (!row.File) {
    const std::string command = IsClassId(row.Value) ? HandlerServer(context_.platform.registry, row.Value) : row.Value;
    row.File = ProgramFileOf(context_.platform, command);
  }
  return *row.File;
}

std::vector<std::string> TShellExtensions::SignerFiles() const {
  return FilesOfRows(ShellList, [this](const TShellRow& row) { return FileOf(row); });
}

void TShellExtensions::ColumnClick(int column, const TSignerColumn& signers) {
  constexpr int kSignerColumn = 4;
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  if (column == kSignerColumn)
    SortRowsBySigner(ShellList, Selected, signers, SystemCollation(), order.Descending,
                     [this](const TShellRow& row) { return FileOf(row); });
}

bool TShellExtensions::HideSigned(const TSignerColumn& signers) {
  return EraseHiddenRows(ShellList, Selected, signers, [this](const TShellRow& row) { return FileOf(row); });
}

void TShellExtensions::ToolButton33Click() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= ShellList.size()) return;
  const TShellRow& row = ShellList[static_cast<size_t>(Selected)];
  RemoveRegistryKey(context_, {RegRoot::ClassesRoot, NormalizeKeyPath(row.Key)}, kShellExtensionsTitle, row.Type + ": " + row.ItemName, kShellExtensionsTitle);
  ToolButton32Click();
}

}  // namespace tw
