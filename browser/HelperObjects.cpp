#include "browser/HelperObjects.h"

#include "browser/ServerRegistration.h"
#include "common/Busy.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/OpenDirectory.h"
#include "routines/ShellRoutines.h"
#include "signatures/SignatureTables.h"

namespace tw {

namespace {

constexpr char kStatsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Stats";
constexpr char kSwitchKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
constexpr char kExtensionKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\";
constexpr char kDownloadKey[] = "SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units";
constexpr char kHelperObjectKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

// The browser's statistics give each add-on a kind by number.
constexpr uint32_t kStatsActiveX = 1;
constexpr uint32_t kStatsHelperObject = 3;
constexpr uint32_t kStatsButton = 4;

std::string TextOf(Registry& registry, const RegPlace& key, std::string_view name) {
  OpenedKey opened = registry.OpenKey(key.root, key.path, RegAccess::Read, key.view);
  return opened ? ReadTextOrEmpty(*opened, name) : std::string();
}

// The name a row shows: the view's suffix tells the add-ons of the other
// view apart from their namesakes.
std::string RowName(std::string name, RegView view) { return name.append(ViewSuffix(view)); }

// A row for a class the machine registers under a name; none for a class
// without one (nothing the browser could load).
void AddClassRow(Registry& registry, const std::string& classId, const char* kind, RegView view,
                 std::vector<TAddOnRow>& rows) {
  const RegPlace classKey = MachineClassKey(classId, view);
  std::string name = TextOf(registry, classKey, "");
  if (name.empty()) return;
  rows.push_back({RowName(std::move(name), view), kind, TextOf(registry, classKey.Sub("InprocServer32"), ""), "Unknown",
                  classId, kAddOnImage, classKey, {}});
}

void AddStatsRow(Registry& registry, const std::string& classId, std::vector<TAddOnRow>& rows) {
  OpenedKey browser = registry.OpenKey(RegRoot::CurrentUser, std::string(kStatsKey) + "\\" + classId + "\\iexplore",
                                       RegAccess::Read);
  // A kind stored as anything but a number is not one the browser wrote.
  if (!browser || browser->ValueType("Type") != RegType::DWord) return;
  const uint32_t type = browser->ReadInteger("Type");
  // The statistics are the user's, shared by both views; the class (or the
  // button) may be registered in either.
  if (type == kStatsActiveX || type == kStatsHelperObject) {
    for (const RegView view : ReadViews(registry, RegRoot::LocalMachine, MachineClassKey(classId, RegView::Native).path))
      AddClassRow(registry, classId, type == kStatsActiveX ? kActiveXControl : kAssistantActiveX, view, rows);
  } else if (type == kStatsButton) {
    for (const RegView view : ReadViews(registry, RegRoot::LocalMachine, kExtensionKey + classId)) {
      OpenedKey button = registry.OpenKey(RegRoot::LocalMachine, kExtensionKey + classId, RegAccess::Read, view);
      if (!button) continue;
      std::string text = ReadTextOrEmpty(*button, "ButtonText");
      if (text.empty()) continue;
      rows.push_back({RowName(std::move(text), view), kExtensionProgram, ReadTextOrEmpty(*button, "Exec"), "Unknown",
                      classId, kExtensionProgramImage, MachineClassKey(classId, view), {}});
    }
  }
}

void AddFallbackRows(Registry& registry, const char* path, const char* kind, std::vector<TAddOnRow>& rows) {
  for (const RegView view : ReadViews(registry, RegRoot::LocalMachine, path)) {
    OpenedKey key = registry.OpenKey(RegRoot::LocalMachine, path, RegAccess::Read, view);
    if (!key) continue;
    for (const std::string& name : key->SubkeyNames())
      if (!name.empty() && name.front() == '{') AddClassRow(registry, name, kind, view, rows);
  }
}

std::string SortText(const TAddOnRow& row, int key) {
  switch (key) {
    case -1: return row.Name;
    case 0: return row.Kind;
    case 1: return row.FilePath;
    case 2: return row.Analysis;
    default: return {};
  }
}

}  // namespace

void THelperObjects::Refresh7Click() {
  if (removing_) throw BusyError(kAddOnRemovalBusy);
  Fill();
}

void THelperObjects::Fill() {
  Menu.EnableChecked = Menu.DisableChecked = false;
  Menu.ClassIdLabel.clear();
  Menu.RowActions = false;
  IEBHOList.clear();
  Selected = -1;
  Registry& registry = context_.platform.registry;
  if (OpenedKey stats = registry.OpenKey(RegRoot::CurrentUser, kStatsKey, RegAccess::Read))
    for (const std::string& classId : stats->SubkeyNames()) AddStatsRow(registry, classId, IEBHOList);
  // Systems whose browser keeps no statistics still list their controls and
  // helper objects; with statistics those places are not read at all.
  if (IEBHOList.empty()) {
    AddFallbackRows(registry, kDownloadKey, kActiveXControl, IEBHOList);
    AddFallbackRows(registry, kHelperObjectKey, kAssistantActiveX, IEBHOList);
  }
  for (TAddOnRow& row : IEBHOList) {
    // The table holds identifiers in upper case; the registry keeps whatever
    // case the installer wrote.
    row.Analysis = ClassifyName(AsciiUpper(row.ClassId), context_.Signatures.ClassDb);
  }
  for (size_t i = 0; i < IEBHOList.size(); ++i)
    context_.HijackList.Append(kHelperObjectHijack, IEBHOList[i].Name, static_cast<int>(i), kHelperObjectHijackImage);
  built_ = true;
}

std::vector<std::string> THelperObjects::SignerFiles() const {
  return FilesOfRows(IEBHOList, [this](const TAddOnRow& row) { return FileOf(row); });
}

bool THelperObjects::HideSigned(const TSignerColumn& signers) {
  return EraseHiddenRows(IEBHOList, Selected, signers, [this](const TAddOnRow& row) { return FileOf(row); });
}

const std::string& THelperObjects::FileOf(const TAddOnRow& row) const {
  if (!row.File) row.File = ProgramFileOf(context_.platform, row.FilePath);
  return *row.File;
}

std::string THelperObjects::ColumnCaption(int column) const {
  const std::string count = std::to_string(IEBHOList.size());
  switch (column) {
    case 0: return built_ ? "Item Name (Total " + count + ")" : "Item Name";
    case 1: return built_ ? "Item Name (Installed " + count + ")" : "State";
    case 2: return "File Path";
    case 3: return "Item Type";
    default: return {};
  }
}

const TAddOnRow* THelperObjects::SelectedRow() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= IEBHOList.size()) return nullptr;
  return &IEBHOList[static_cast<size_t>(Selected)];
}

void THelperObjects::ShowState(const TAddOnRow& row) {
  OpenedKey key = context_.platform.registry.OpenKey(RegRoot::CurrentUser, kSwitchKey + row.ClassId, RegAccess::Read);
  bool off = false;
  if (key && key->ValueType("Flags") == RegType::DWord && key->ReadInteger("Flags") == 1)
    off = ReadTextOrEmpty(*key, "Version") == "*";
  // Any other switch is not the one this page writes, and the browser does
  // not take it as "off for every version": the add-on shows as enabled, so
  // the display never keeps the previous row's state.
  Menu.StateCaption = off ? "State: Disabled" : "State: Enabled";
  Menu.EnableCaption = off ? "Enable It" : "Disable It";
  Menu.OffersDisable = !off;
  Menu.EnableChecked = !off;
  Menu.DisableChecked = off;
  Menu.ClassIdLabel = row.ClassId;
}

void THelperObjects::PMBHOPopup() {
  const TAddOnRow* row = SelectedRow();
  Menu.RowActions = row != nullptr;
  if (row) ShowState(*row);
}

void THelperObjects::Tell(const std::string& text) {
  context_.prompter.Message(text, kHelperObjectsTitle, PromptIcon::Warning, PromptButtons::Ok);
}

bool THelperObjects::SwitchOff(const TAddOnRow& row) {
  const std::string path = kSwitchKey + row.ClassId;
  const std::string what = "Disable " + row.Name;
  try {
    OpenedKey key = context_.platform.registry.CreateKey(RegRoot::CurrentUser, path);
    if (!key) {
      TellChangeFailure({RegRoot::CurrentUser, path}, key.status);
      return false;
    }
    context_.Backups.SaveValue(RegRoot::CurrentUser, path, RegView::Native, "Flags", kHelperObjectsTitle, what);
    context_.Backups.SaveValue(RegRoot::CurrentUser, path, RegView::Native, "Version", kHelperObjectsTitle, what);
    key->WriteInteger("Flags", 1);
    key->WriteString("Version", "*");
    return true;
  } catch (const BackupError& error) {
    Tell(error.what());
  } catch (const RegistryError& error) {
    Tell(error.what());
  }
  return false;
}

bool THelperObjects::SwitchOn(const TAddOnRow& row) {
  return RemoveRegistryKey(context_, {RegRoot::CurrentUser, kSwitchKey + row.ClassId}, kHelperObjectsTitle,
                           "Enable " + row.Name, kHelperObjectsTitle);
}

void THelperObjects::Enable1Click() {
  const TAddOnRow* row = SelectedRow();
  if (!row || removing_) return;
  ShowState(*row);
  if (Menu.OffersDisable)
    SwitchOff(*row);
  else
    SwitchOn(*row);
  Refresh7Click();
}

void THelperObjects::RadioButton3Click() {
  if (const TAddOnRow* row = SelectedRow(); row && !removing_ && SwitchOn(*row)) ShowState(*row);
}

void THelperObjects::RadioButton4Click() {
  if (const TAddOnRow* row = SelectedRow(); row && !removing_ && SwitchOff(*row)) ShowState(*row);
}

std::string THelperObjects::ExpandedPath(const std::string& path) const {
  return ExpandEnvironmentVariables(path, context_.platform.system);
}

bool THelperObjects::Remove1Click() {
  const TAddOnRow* row = SelectedRow();
  if (!row || removing_) return false;
  if (context_.prompter.Message(kRemoveAddOnQuestion, "Confirmation", PromptIcon::Question, PromptButtons::YesNo) !=
      PromptAnswer::Yes)
    return false;
  const std::string path = ExpandedPath(row->FilePath);
  FileSystem& files = context_.platform.files;
  if (!files.FileExists(path)) return false;
  // A file in use belongs to a running browser or shell: unregistering it now
  // would leave that program with a server it can no longer find. A file
  // this user may not open for writing (under Program Files or the system
  // folder, without administrator rights) cannot be told in use from free:
  // that is a refusal, and said so.
  switch (files.LockState(path)) {
    case FileLock::Free: break;
    case FileLock::InUse: return false;
    case FileLock::Refused:
      context_.Elevation.TellRefused(NeedsAdministratorText("remove " + row->Name, path), kHelperObjectsTitle);
      return false;
  }
  const std::string type = path.size() >= 3 ? AsciiUpper(path.substr(path.size() - 3)) : std::string();
  if (type != "DLL" && type != "OCX") {
    context_.prompter.Message(kCannotRemoveActiveX, kHelperObjectsTitle, PromptIcon::Information, PromptButtons::Ok);
    return false;
  }
  if (path.size() < 2 || path[1] != ':') {
    context_.prompter.Message(kCannotFindActiveX, kHelperObjectsTitle, PromptIcon::Information, PromptButtons::Ok);
    return false;
  }
  // A server this run may not run is left alone; the user may still take
  // the entries that make the browser load it.
  const bool runServer = MayRunServer(context_.platform, path);
  if (!runServer && context_.prompter.Message(UntrustedServerQuestion(path), kHelperObjectsTitle, PromptIcon::Warning,
                                              PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  const std::string what = "Remove " + row->Name;
  // Both keys in the view the add-on was found in: its namesake in the other
  // view is another program's.
  const std::vector<RegPlace> keys = {row->Key,
                                      {RegRoot::LocalMachine, std::string(kDownloadKey) + "\\" + row->ClassId, row->Key.view}};
  TBusy busy(removing_);
  if (!SaveKeys(keys, what)) return false;
  bool unregistered = false;
  if (runServer) {
    const UnregisterResult result = UnregisterServer(context_.platform, path);
    if (result != UnregisterResult::Done) Tell(UnregisterFailureText(path, result));
    unregistered = result == UnregisterResult::Done;
  }
  // The keys go even when the server would not unregister itself: they are
  // what makes the browser load it.
  Registry& registry = context_.platform.registry;
  bool keysGone = true;
  for (const RegPlace& key : keys) {
    RegStatus status = registry.DeleteKey(key.root, key.path, key.view);
    if ((status == RegStatus::Ok || status == RegStatus::Missing) && registry.KeyExists(key.root, key.path, key.view))
      status = RegStatus::Failed;
    if (status != RegStatus::Ok && status != RegStatus::Missing) {
      TellChangeFailure(key, status);
      keysGone = false;
    }
  }
  Fill();
  return runServer ? unregistered : keysGone;
}

void THelperObjects::TellChangeFailure(const RegPlace& key, RegStatus status) {
  const std::string text = RegistryChangeFailure(key.FullName(), status);
  if (status == RegStatus::Refused)
    context_.Elevation.TellRefused(text, kHelperObjectsTitle);
  else
    Tell(text);
}

bool THelperObjects::SaveKeys(const std::vector<RegPlace>& keys, const std::string& what) {
  Registry& registry = context_.platform.registry;
  std::vector<const RegPlace*> present;
  for (const RegPlace& place : keys) {
    const OpenedKey key = registry.OpenKey(place.root, place.path, RegAccess::Change, place.view);
    if (key.status == RegStatus::Missing) continue;
    if (!key) {
      TellChangeFailure(place, key.status);
      return false;
    }
    present.push_back(&place);
  }
  try {
    for (const RegPlace* place : present)
      context_.Backups.SaveKey(place->root, place->path, place->view, kHelperObjectsTitle, what);
  } catch (const BackupError& error) {
    Tell(error.what());
    return false;
  }
  return true;
}

void THelperObjects::FilePoperty4Click() {
  if (const TAddOnRow* row = SelectedRow()) ShowFileProperties(context_.platform.shell, ExpandedPath(row->FilePath));
}

void THelperObjects::OpenFolder3Click() {
  if (const TAddOnRow* row = SelectedRow()) OpenDirectoryOf(context_.platform, ExpandedPath(row->FilePath));
}

void THelperObjects::IEBHOListColumnClick(int column, const TSignerColumn* signers) {
  if (removing_) return;  // the removal holds on to its row
  // After the hidden column that keeps the rows' keys.
  constexpr int kSignerColumn = 5;
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  if (signers && column == kSignerColumn)
    return SortRowsBySigner(IEBHOList, Selected, *signers, SystemCollation(), order.Descending,
                            [this](const TAddOnRow& row) { return FileOf(row); });
  SortListRows(IEBHOList, Selected, SystemCollation(), order, SortText);
}

}  // namespace tw
