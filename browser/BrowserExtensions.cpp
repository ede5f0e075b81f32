#include "browser/BrowserExtensions.h"

#include "browser/ServerRegistration.h"
#include "common/Busy.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/RegistryRoutines.h"
#include "routines/OpenDirectory.h"
#include "routines/ShellRoutines.h"

namespace tw {

namespace {

std::string SortText(const TExtensionRow& row, int key) {
  switch (key) {
    case -1: return row.ItemName;
    case 0: return row.ClassId;
    case 1: return row.FilePath;
    case 2: return row.ItemType;
    default: return {};
  }
}

}  // namespace

TBrowserExtensions::TBrowserExtensions(TAppContext& context) : MySweeper(context.platform.registry), context_(context) {
  MySweeper.OnMenuExtension = [this](const std::string& text, const std::string& target) {
    AddMenuExtensionRow(text, target);
  };
  MySweeper.OnToolbar = [this](const std::string& classId, RegView view) { AddToolbarRow(classId, view); };
  MySweeper.OnExtension = [this](const std::string& classId, RegView view) { AddToolButtonRow(classId, view); };
}

void TBrowserExtensions::AddMenuExtensionRow(const std::string& menuText, const std::string& target) {
  IEExList.push_back({menuText, kNoClassId, target, kMenuExtensionType, false,
                      {RegRoot::CurrentUser, std::string(kMenuExtensionKey) + "\\" + menuText}});
  context_.HijackList.Append(kMenuExtensionType, menuText, -1, kExtensionHijackImage);
}

void TBrowserExtensions::AddToolbarRow(const std::string& classId, RegView view) {
  const std::string name = MySweeper.ClassDescription(classId, view) + ViewSuffix(view);
  // The short form is "" when the server file is gone, which is how removal
  // knows to delete the toolbar's value instead.
  const std::string server = ExpandEnvironmentVariables(MySweeper.InprocServerPath(classId, view), context_.platform.system);
  const std::string shortPath = server.empty() ? std::string() : context_.platform.files.ShortPath(server);
  IEExList.push_back({name, classId, shortPath, kToolbarType, false, {RegRoot::LocalMachine, kToolbarKey, view}});
  context_.HijackList.Append(kToolbarType, name, 0, kExtensionHijackImage, classId);
}

void TBrowserExtensions::AddToolButtonRow(const std::string& classId, RegView view) {
  const std::string text = MySweeper.ExtensionText(classId, view) + ViewSuffix(view);
  IEExList.push_back({text, classId, MySweeper.ExtensionHotIcon(classId, view), kToolButtonType, false,
                      {RegRoot::LocalMachine, std::string(kToolButtonKey) + "\\" + classId, view}});
  context_.HijackList.Append(kToolButtonType, text, 0, kExtensionHijackImage, classId);
}

void TBrowserExtensions::Refresh6Click() {
  if (removing_) throw BusyError(kAddOnRemovalBusy);
  IEExList.clear();
  Selected = -1;
  MySweeper.EnumMenuExtensions();
  MySweeper.EnumToolbars();
  MySweeper.EnumExtensions();
}

const std::string& TBrowserExtensions::FileOf(const TExtensionRow& row) const {
  if (row.File) return *row.File;
  row.File.emplace();
  if (row.ItemType == kToolButtonType) return *row.File;
  std::string file = ProgramFileOf(context_.platform, row.FilePath);
  const std::string lower = AsciiLower(file);
  if (row.ItemType == kToolbarType || lower.ends_with(".exe") || lower.ends_with(".dll")) row.File = std::move(file);
  return *row.File;
}

std::vector<std::string> TBrowserExtensions::SignerFiles() const {
  return FilesOfRows(IEExList, [this](const TExtensionRow& row) { return FileOf(row); });
}

bool TBrowserExtensions::HideSigned(const TSignerColumn& signers) {
  return EraseHiddenRows(IEExList, Selected, signers, [this](const TExtensionRow& row) { return FileOf(row); });
}

void TBrowserExtensions::SelectAll1Click() {
  for (TExtensionRow& row : IEExList) row.Checked = true;
}

void TBrowserExtensions::UnSelectAll1Click() {
  for (TExtensionRow& row : IEExList) row.Checked = false;
}

void TBrowserExtensions::Tell(const std::string& text) {
  context_.prompter.Message(text, kBrowserExtensionsTitle, PromptIcon::Warning, PromptButtons::Ok);
}

void TBrowserExtensions::TellChangeFailure(const RegPlace& key, RegStatus status) {
  const std::string text = RegistryChangeFailure(key.FullName(), status);
  if (status == RegStatus::Refused)
    context_.Elevation.TellRefused(text, kBrowserExtensionsTitle);
  else
    Tell(text);
}

bool TBrowserExtensions::Ask(const std::string& question) {
  return context_.prompter.Message(question, kBrowserExtensionsTitle, PromptIcon::Warning, PromptButtons::YesNo) ==
         PromptAnswer::Yes;
}

bool TBrowserExtensions::ToolbarPresent(const TExtensionRow& row) {
  const OpenedKey toolbars = context_.platform.registry.OpenKey(row.Key.root, row.Key.path, RegAccess::Read, row.Key.view);
  return toolbars && toolbars->ValueExists(row.ClassId);
}

bool TBrowserExtensions::Remove(const TExtensionRow& row) {
  const std::string what = row.ItemType + ": " + row.ItemName;
  if (row.ItemType == kToolButtonType || row.ItemType == kMenuExtensionType)
    return RemoveRegistryKey(context_, row.Key, kBrowserExtensionsTitle, what, kBrowserExtensionsTitle);
  if (row.ItemType != kToolbarType) return false;
  if (!row.FilePath.empty()) {
    const bool runServer = MayRunServer(context_.platform, row.FilePath);
    if (!runServer && !Ask(UntrustedServerQuestion(row.FilePath))) return false;
    // The server takes its own entries away as it unregisters: the toolbar's
    // value and its class are saved before it runs.
    if (!SaveToolbar(row, what)) return false;
    if (!runServer) return RemoveToolbarEntries(row);
    const UnregisterResult result = UnregisterServer(context_.platform, row.FilePath);
    // The toolbar is gone when its value is, whatever the tool answered.
    if (!ToolbarPresent(row)) return true;
    const std::string failure = result == UnregisterResult::Done
                                    ? "Unregistering " + row.FilePath + " left the toolbar's entry in place."
                                    : UnregisterFailureText(row.FilePath, result);
    return Ask(failure + "\n" + kRemoveToolbarEntriesQuestion) && RemoveToolbarEntries(row);
  }
  try {
    const RegStatus status = DeleteRegValue(context_.platform.registry, context_.Backups, row.Key, row.ClassId,
                                            kBrowserExtensionsTitle, what);
    if (status == RegStatus::Ok || status == RegStatus::Missing) return true;
    TellChangeFailure(row.Key, status);
  } catch (const BackupError& error) {
    Tell(error.what());
  }
  return false;
}

bool TBrowserExtensions::RemoveToolbarEntries(const TExtensionRow& row) {
  Registry& registry = context_.platform.registry;
  bool gone = true;
  RegStatus status = RegStatus::Missing;
  if (OpenedKey toolbars = registry.OpenKey(row.Key.root, row.Key.path, RegAccess::Change, row.Key.view))
    status = toolbars->DeleteValue(row.ClassId);
  else
    status = toolbars.status;
  if ((status == RegStatus::Ok || status == RegStatus::Missing) && ToolbarPresent(row)) status = RegStatus::Failed;
  if (status != RegStatus::Ok && status != RegStatus::Missing) {
    TellChangeFailure(row.Key, status);
    gone = false;
  }
  const RegPlace classKey = MachineClassKey(row.ClassId, row.Key.view);
  status = registry.DeleteKey(classKey.root, classKey.path, classKey.view);
  if ((status == RegStatus::Ok || status == RegStatus::Missing) && registry.KeyExists(classKey.root, classKey.path, classKey.view))
    status = RegStatus::Failed;
  if (status != RegStatus::Ok && status != RegStatus::Missing) {
    TellChangeFailure(classKey, status);
    gone = false;
  }
  return gone;
}

bool TBrowserExtensions::SaveToolbar(const TExtensionRow& row, const std::string& what) {
  Registry& registry = context_.platform.registry;
  // The class the toolbar names is registered in the machine's classes, in
  // the toolbar's own view.
  const RegPlace classKey = MachineClassKey(row.ClassId, row.Key.view);
  for (const RegPlace& place : {row.Key, classKey}) {
    const OpenedKey key = registry.OpenKey(place.root, place.path, RegAccess::Change, place.view);
    if (!key && key.status != RegStatus::Missing) {
      TellChangeFailure(place, key.status);
      return false;
    }
  }
  try {
    if (ToolbarPresent(row))
      context_.Backups.SaveValue(row.Key.root, row.Key.path, row.Key.view, row.ClassId, kBrowserExtensionsTitle, what);
    if (registry.KeyExists(classKey.root, classKey.path, classKey.view))
      context_.Backups.SaveKey(classKey.root, classKey.path, classKey.view, kBrowserExtensionsTitle, what);
  } catch (const BackupError& error) {
    Tell(error.what());
    return false;
  }
  return true;
}

void TBrowserExtensions::DeleteItems1Click() {
  if (removing_) return;
  TBusy busy(removing_);
  for (size_t i = IEExList.size(); i-- > 0;) {
    if (!IEExList[i].Checked || !Remove(IEExList[i])) continue;
    IEExList.erase(IEExList.begin() + static_cast<std::ptrdiff_t>(i));
    if (Selected == static_cast<int>(i))
      Selected = -1;
    else if (Selected > static_cast<int>(i))
      --Selected;
  }
}

std::string TBrowserExtensions::RowFile(const TExtensionRow& row) const {
  return NormalizeCommandPath(row.FilePath, context_.platform.system);
}

void TBrowserExtensions::FilePoperty3Click() {
  if (Selected >= 0 && static_cast<size_t>(Selected) < IEExList.size())
    ShowFileProperties(context_.platform.shell, RowFile(IEExList[static_cast<size_t>(Selected)]));
}

void TBrowserExtensions::F1Click() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= IEExList.size()) return;
  OpenDirectoryOf(context_.platform, RowFile(IEExList[static_cast<size_t>(Selected)]));
}

void TBrowserExtensions::IEExListColumnClick(int column, const TSignerColumn* signers) {
  if (removing_) return;  // the removal goes through the rows by position
  constexpr int kSignerColumn = 4;
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  if (signers && column == kSignerColumn)
    return SortRowsBySigner(IEExList, Selected, *signers, SystemCollation(), order.Descending,
                            [this](const TExtensionRow& row) { return FileOf(row); });
  SortListRows(IEExList, Selected, SystemCollation(), order, SortText);
}

}  // namespace tw
