#include "systools/InstalledSoftware.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "common/ListSort.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/OpenDirectory.h"
#include "routines/ShellRoutines.h"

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

std::string UninstallCommandLine(const std::string& command, FileSystem& files, SystemInfo& system) {
  std::string expanded = ExpandEnvironmentVariables(command, system);
  // Windows skips the blanks before the program; quoted with it, they would
  // become part of its name.
  expanded.erase(0, std::min(expanded.find_first_not_of(" \t"), expanded.size()));
  if (expanded.empty() || expanded.front() == '"') return expanded;
  // The program ends at a ".exe" that ends the text or is followed by a
  // blank: the longest such path that names a file ("C:\my.exe.files\un.exe"
  // holds two), else the first.
  const std::string upper = AsciiUpper(expanded);
  size_t end = std::string::npos;
  for (size_t at = upper.find(".EXE"); at != std::string::npos; at = upper.find(".EXE", at + 1)) {
    const size_t candidate = at + 4;
    if (candidate != expanded.size() && expanded[candidate] != ' ') continue;
    if (end == std::string::npos || files.FileExists(expanded.substr(0, candidate))) end = candidate;
  }
  // No ".exe" at all ("msiexec /x{...}", "rundll32 a.dll,Entry"): the first word.
  if (end == std::string::npos) end = std::min(expanded.find(' '), expanded.size());
  std::string program = expanded.substr(0, end);
  // A bare program name is one of Windows' own: taken from the system
  // folder, never searched for beside this program or in the current folder.
  if (program.find_first_of("\\/:") == std::string::npos) {
    if (AsciiUpper(program).find('.') == std::string::npos) program += ".exe";
    program = system.SystemDir() + "\\" + program;
  }
  const std::string rest = expanded.substr(end);
  // No file name holds a quote: quotes put around one would cut the
  // program elsewhere than here. Such a command stays as it was written.
  if (program.find('"') != std::string::npos) return expanded;
  if (program.find(' ') == std::string::npos) return program + rest;
  return "\"" + program + "\"" + rest;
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
  const std::string commandLine =
      UninstallCommandLine(row->UninstallCommand, context_.platform.files, context_.platform.system);
  // An exit code tells nothing dependable (the list shows what is left), but
  // an uninstaller that never ran must not look like one that did.
  const int64_t result = RunAndWait(context_.platform.shell, commandLine, ShowMode::Normal);
  if (result == kRunNotStarted)
    context_.prompter.Message("The uninstaller could not be started:\n" + commandLine, kUninstallTitle,
                              PromptIcon::Error, PromptButtons::Ok);
  else if (result == kRunCancelled)
    context_.prompter.Message("The uninstall was cancelled: the uninstaller runs only as administrator, and "
                              "Windows was not given consent to start it so.",
                              kUninstallTitle, PromptIcon::Warning, PromptButtons::Ok);
  else if (result == kRunHandedOver)
    context_.prompter.Message("The uninstaller handed over to another program, which still runs: the wait for it "
                              "has ended early. Refresh the list once that program has finished.",
                              kUninstallTitle, PromptIcon::Information, PromptButtons::Ok);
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
  OpenDirectoryOf(context_.platform, row->UninstallCommand);
}

void TInstalledSoftware::SoftListColumnClick(int column) {
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  SortListRows(SoftList, Selected, SystemCollation(), order, SortText);
}

}  // namespace tw
