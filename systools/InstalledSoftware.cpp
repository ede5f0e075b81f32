#include "systools/InstalledSoftware.h"

#include <set>
#include <tuple>

#include "common/ListSort.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/ShellRoutines.h"
#include "systools/StartupManager.h"

namespace tw {

namespace {

// A value that is missing or not text gives nothing.
std::optional<std::string> TextValue(RegistryKey& key, std::string_view name) {
  try {
    if (!key.ValueExists(name)) return std::nullopt;
    return key.ReadString(name);
  } catch (const RegistryError&) {
    return std::nullopt;
  }
}

std::string SortText(const TSoftRow& row, int key) {
  switch (key) {
    case -1: return row.DisplayName;
    case 0: return row.HelpInfo;
    case 1: return row.Version;
    default: return row.View;
  }
}

}  // namespace

std::string UninstallCommandLine(const std::string& command) {
  if (command.empty() || command.front() == '"') return command;
  // The program ends at the first ".exe" that ends the text or is followed by a blank.
  const std::string upper = AsciiUpper(command);
  for (size_t at = upper.find(".EXE"); at != std::string::npos; at = upper.find(".EXE", at + 1)) {
    const size_t end = at + 4;
    if (end != command.size() && command[end] != ' ') continue;
    const std::string program = command.substr(0, end);
    if (program.find(' ') == std::string::npos) return command;
    return "\"" + program + "\"" + command.substr(end);
  }
  return command;
}

void TInstalledSoftware::Refresh5Click() {
  SoftList.clear();
  Selected = -1;
  Menu = {};
  // On a 32-bit Windows both views are one: an entry seen again is the same entry.
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const RegView view : {kBuildView, kBuildView == RegView::Bits64 ? RegView::Bits32 : RegView::Bits64}) {
    Registry& registry = context_.platform.registry;
    OpenedKey uninstall = registry.OpenKey(RegRoot::LocalMachine, kUninstallKey, RegAccess::Read, view);
    if (!uninstall) continue;
    for (const std::string& name : uninstall->SubkeyNames()) {
      const std::string path = std::string(kUninstallKey) + "\\" + name;
      OpenedKey entry = registry.OpenKey(RegRoot::LocalMachine, path, RegAccess::Read, view);
      if (!entry) continue;
      const auto displayName = TextValue(*entry, "DisplayName");
      const auto command = TextValue(*entry, "UninstallString");
      // Entries of the installer service whose command removes the product are its own business.
      if (!displayName || !command || command->empty() || command->compare(0, 14, "MsiExec.exe /X") == 0) continue;
      if (!seen.insert({AsciiUpper(name), *displayName, *command}).second) continue;
      TSoftRow row;
      row.DisplayName = *displayName;
      row.HelpInfo = ReadTextOrEmpty(*entry, "Publisher");
      const std::string helpLink = ReadTextOrEmpty(*entry, "HelpLink");
      if (!helpLink.empty()) row.HelpInfo += "  (" + helpLink + ")";
      row.Version = ReadTextOrEmpty(*entry, "DisplayVersion");
      row.View = view == RegView::Bits64 ? "64-bit" : "32-bit";
      row.Place = {RegRoot::LocalMachine, path, view};
      row.RegistryKey = row.Place.FullName();
      row.UninstallCommand = *command;
      SoftList.push_back(std::move(row));
    }
  }
  ColumnCaption = std::string(kSoftwareColumn) + " (Total " + std::to_string(SoftList.size()) + ")";
}

const TSoftRow* TInstalledSoftware::SelectedRow() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= SoftList.size()) return nullptr;
  return &SoftList[static_cast<size_t>(Selected)];
}

void TInstalledSoftware::PMSoftPopup() { Menu.RowActions = SelectedRow() != nullptr; }

void TInstalledSoftware::Uninstall1Click() {
  const TSoftRow* row = SelectedRow();
  if (!row) return;
  // The exit code tells nothing dependable: the list shows what is left.
  RunAndWait(context_.platform.shell, UninstallCommandLine(row->UninstallCommand), ShowMode::Normal);
  Refresh5Click();
}

void TInstalledSoftware::Logon1Click() {
  const TSoftRow* row = SelectedRow();
  if (!row) return;
  if (context_.prompter.Message("Are you sure to remove the installation entry?", kRemoveEntryTitle,
                                PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  RemoveRegistryKey(context_, row->Place, kSoftwareColumn, row->DisplayName, kRemoveEntryTitle);
  Refresh5Click();
}

void TInstalledSoftware::OpenFolder6Click() {
  const TSoftRow* row = SelectedRow();
  if (!row) return;
  ShellOpen(context_.platform.shell,
            NormalizeCommandPath(FolderOfCommand(row->UninstallCommand), context_.platform.system));
}

void TInstalledSoftware::SoftListColumnClick(int column) {
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  SortListRows(SoftList, Selected, SystemCollation(), order, SortText);
}

}  // namespace tw
