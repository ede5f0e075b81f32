#include "proctools/ServiceManager.h"

#include "common/Busy.h"
#include "common/Text.h"
#include "proctools/SystemFiles.h"
#include "routines/CommandPath.h"
#include "routines/SystemFolders.h"

namespace tw {

namespace {

// A text value, or "" when it is missing or not text: one odd value costs
// only itself, never the rest of the list. One too large to read shows so.
std::string TextValue(RegistryKey& key, std::string_view name) {
  const auto value = key.ReadValue(name);
  if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) return {};
  if (value->TooLarge()) return TooLargeValueText(value->tooLargeBytes);
  return value->data.substr(0, value->data.find('\0'));
}

std::string StateText(ServiceState state) {
  switch (state) {
    case ServiceState::Stopped: return "Stopped";
    case ServiceState::Unknown: return "Unknown";
    default: return "Running";  // pending and paused states too
  }
}

// ImagePath as the Path column shows it: upper case, then the first
// "%SYSTEMROOT%" replaced by the Windows folder as the system reports it.
std::string PathText(const std::string& imagePath, const std::string& windowsDir) {
  std::string path = AsciiUpper(imagePath);
  const size_t at = path.find("%SYSTEMROOT%");
  if (at != std::string::npos) path.replace(at, 12, windowsDir);
  return path;
}

constexpr char kSharedHost[] = "svchost.exe";
constexpr char kParametersKey[] = "\\Parameters";
constexpr char kServiceDllValue[] = "ServiceDll";

bool RunsInSharedHost(const std::string& program) {
  return AsciiEqualsNoCase(SignatureFileName(program), kSharedHost);
}

}  // namespace

std::string ServicePathText(const TServiceRow& row) {
  if (row.ServiceDll.empty()) return row.Path;
  std::string text = row.Path;
  return text.append(" -> ").append(row.ServiceDll);
}

std::string StartTypeText(uint32_t start) {
  switch (start) {
    case 0: return "Boot_Start";
    case 1: return "System_Start";
    case 2: return "Auto_Start";
    case 3: return "Manual_Start";
    case 4: return "Disabled";
    default: return "Unknown";
  }
}

TServiceManager::TServiceManager(Platform& platform, Services& services, TBackups& backups, TQuarantine& quarantine,
                                 THijackList& hijackList, const SignatureTable& processDb, Prompter& prompter,
                                 TElevation* elevation, TSignerCache* signers)
    : platform_(platform),
      services_(services),
      backups_(backups),
      quarantine_(quarantine),
      hijackList_(hijackList),
      processDb_(processDb),
      prompter_(prompter),
      elevation_(elevation),
      signers_(signers) {}

void TServiceManager::Fill(bool verify) {
  // The selection stays on its service, wherever the rebuild puts it.
  const std::string selectedKey = SelectedRow() ? SelectedRow()->KeyName : std::string();
  ServiceList.clear();
  Selected = -1;
  std::vector<ServiceEntry> entries;
  try {
    entries = services_.Enumerate();
  } catch (const ServiceError& error) {
    Tell(std::string("The services could not be listed: ") + error.what(), kServiceManagerTitle);
    return;
  }
  const std::string windowsDir = GetWindowsDir(platform_.system);
  for (const ServiceEntry& entry : entries) {
    // An empty name would name the whole services tree.
    if (entry.keyName.empty()) continue;
    auto key = platform_.registry.OpenKey(RegRoot::LocalMachine, kServicesKeyPath + entry.keyName, RegAccess::Read,
                                          RegView::Native);
    if (!key || !key->ValueExists("Type")) continue;
    TServiceRow row;
    row.KeyName = entry.keyName;
    row.Description = TextValue(*key, "Description");
    row.Path = PathText(TextValue(*key, "ImagePath"), windowsDir);
    // Read for this service alone: one without a usable value says so.
    const bool hasStart = key->ValueType("Start") == RegType::DWord;
    row.Startup = hasStart ? StartTypeText(key->ReadInteger("Start")) : StartTypeText(~0u);
    row.Status = services_.QueryStatus(entry.keyName).state;
    row.State = StateText(row.Status);
    row.ServiceDll = ReadServiceDll(*key, entry.keyName, ProgramOf(row));
    row.File = FileOf(row);
    Judge(row, verify);
    if (row.Distrustful) hijackList_.Append(kSystemServiceText, row.KeyName, -1, kSystemServiceHijackImage);
    if (!selectedKey.empty() && row.KeyName == selectedKey) Selected = static_cast<int>(ServiceList.size());
    ServiceList.push_back(std::move(row));
  }
}

void TServiceManager::Judge(TServiceRow& row, bool verify) {
  std::optional<TSignature> known;
  if (signers_) known = verify ? signers_->Verify(row.File) : signers_->Known(row.File);
  row.Distrustful = IsDistrustful(row.File, !row.ServiceDll.empty(), known);
  row.Analyze = row.Distrustful ? kDistrustfulFileText : kSystemFileText;
}

std::vector<std::string> TServiceManager::SignerFiles() const {
  return FilesOfRows(ServiceList, [](const TServiceRow& row) { return row.File; });
}

bool TServiceManager::TakeVerdicts(const TSignerColumn& signers) {
  for (TServiceRow& row : ServiceList) {
    const bool was = row.Distrustful;
    Judge(row);
    if (row.Distrustful && !was) hijackList_.Append(kSystemServiceText, row.KeyName, -1, kSystemServiceHijackImage);
    // Signed by Microsoft after all: its line of this fill goes again.
    if (was && !row.Distrustful) {
      const auto& lines = hijackList_.Rows();
      for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].Description == kSystemServiceText && lines[i].ItemName == row.KeyName) {
          hijackList_.Remove(i);
          break;
        }
    }
  }
  return EraseHiddenRows(ServiceList, Selected, signers, [](const TServiceRow& row) { return row.File; });
}

const TServiceRow* TServiceManager::SelectedRow() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= ServiceList.size()) return nullptr;
  return &ServiceList[static_cast<size_t>(Selected)];
}

void TServiceManager::StartOrStop(bool start) {
  const TServiceRow* row = SelectedRow();
  if (busy_ || !row) return;
  const std::string key = row->KeyName;
  TServiceControlOutcome outcome;
  {
    TBusy busy(busy_);
    outcome = start ? ServiceStart(services_, key, Pause, WaitLimit) : ServiceStop(services_, key, Pause, WaitLimit);
  }
  if (outcome.Result != ServiceControlResult::Done)
    TellFailure(outcome.Message, start ? "Start Service" : "Stop Service", outcome.Refused);
  Refresh2Click();
}

void TServiceManager::StartService1Click() { StartOrStop(true); }
void TServiceManager::StopService1Click() { StartOrStop(false); }

void TServiceManager::SetStartType(ServiceStartType type) {
  const TServiceRow* row = SelectedRow();
  if (busy_ || !row) return;
  const std::string key = row->KeyName;
  try {
    backups_.SaveValue(RegRoot::LocalMachine, kServicesKeyPath + key, RegView::Native, "Start", kServiceManagerTitle,
                       "Start type of the service " + key);
    services_.SetStartType(key, type);
  } catch (const BackupError& error) {
    Tell(std::string("The start type of ") + key + " was not changed: " + error.what(), kServiceManagerTitle);
  } catch (const ServiceError& error) {
    TellFailure(std::string("The start type of ") + key + " could not be changed: " + error.what(), kServiceManagerTitle,
                error.Fault() == ServiceFault::Refused);
  }
  Refresh2Click();
}

void TServiceManager::RemoveService1Click() {
  const TServiceRow* selected = SelectedRow();
  if (busy_ || !selected) return;
  TServiceRow row = *selected;
  // The fill judged by the verdicts known then; a refusal as Windows' own
  // must rest on the file's verified signature, not on what it claims.
  if (!row.Distrustful && signers_ && !row.File.empty()) Judge(row, true);
  if (!row.Distrustful) {
    Tell(kSystemServiceWarning, kRemoveServiceTitle);
    return;
  }
  if (row.KeyName.empty()) {
    Tell("The selected service has no name; nothing was removed.", kRemoveServiceTitle);
    return;
  }
  const std::string file = FileOf(row);
  bool shared = false;
  for (const TServiceRow& other : ServiceList)
    if (!AsciiEqualsNoCase(other.KeyName, row.KeyName) && AsciiEqualsNoCase(FileOf(other), file)) shared = true;

  // A stopped service needs no stop (which a standard user would be refused).
  TServiceControlOutcome stopped{ServiceControlResult::Done, ServiceState::Stopped, {}};
  if (services_.QueryStatus(row.KeyName).state != ServiceState::Stopped) {
    TBusy busy(busy_);
    stopped = ServiceStop(services_, row.KeyName, Pause, WaitLimit);
  }
  if (stopped.Result != ServiceControlResult::Done) {
    TellFailure("Can not stop " + row.KeyName + "\r\n" + stopped.Message, kRemoveServiceTitle, stopped.Refused);
    Refresh2Click();
    return;
  }
  try {
    backups_.SaveKey(RegRoot::LocalMachine, kServicesKeyPath + row.KeyName, RegView::Native, kServiceManagerTitle,
                     "Service " + row.KeyName);
    services_.Delete(row.KeyName);
  } catch (const BackupError& error) {
    Tell("The service " + row.KeyName + " was not removed: " + error.what(), kRemoveServiceTitle);
    Refresh2Click();
    return;
  } catch (const ServiceError& error) {
    TellFailure("The service " + row.KeyName + " could not be removed: " + error.what(), kRemoveServiceTitle,
                error.Fault() == ServiceFault::Refused);
    Refresh2Click();
    return;
  }
  QuarantineProgram(row.KeyName, file, row.ServiceDll.empty() ? "program" : "DLL", shared);
  Refresh2Click();
}

void TServiceManager::ServiceListDeleteKey() {
  const TServiceRow* row = SelectedRow();
  if (busy_ || !row) return;
  if (row->Distrustful && prompter_.Message(kRemoveServiceQuestion, kRemoveServiceTitle, PromptIcon::Question,
                                            PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  RemoveService1Click();
}

void TServiceManager::QuarantineProgram(const std::string& keyName, const std::string& file, const char* noun,
                                        bool shared) {
  if (file.empty() || !platform_.files.FileExists(file)) return;
  const std::string its = std::string(" Its ") + noun + " ";
  if (shared) {
    Tell("The service " + keyName + " was removed." + its + file + " is kept: other services run it too.",
         kRemoveServiceTitle, PromptIcon::Information);
    return;
  }
  if (IsWindowsSystemFile(platform_.shell, file, signers_ ? std::optional(signers_->Verify(file)) : std::nullopt))
    return;
  // A program in the Windows folder belongs to the system even when it names
  // no maker (Wine's own programs carry none): the service goes, the file stays.
  if (InWindowsFolder(platform_.system, file)) {
    Tell("The service " + keyName + " was removed." + its + file + " is kept: it is part of Windows.",
         kRemoveServiceTitle, PromptIcon::Information);
    return;
  }
  const QuarantineResult result = quarantine_.QuarantineFile(file);
  if (result != QuarantineResult::Moved)
    Tell("The service " + keyName + " was removed, but its " + noun + " " + file +
             " could not be moved into the quarantine.",
         kRemoveServiceTitle);
}

void TServiceManager::PMServicePopup() {
  const TServiceRow* row = SelectedRow();
  Menu = {};
  if (!row) return;
  Menu.Enabled = true;
  Menu.AutoChecked = row->Startup == "Auto_Start";
  Menu.ManualChecked = row->Startup == "Manual_Start";
  Menu.DisabledChecked = row->Startup == "Disabled";
}

std::string TServiceManager::ServiceListDblClick() const {
  const TServiceRow* row = SelectedRow();
  return row ? NormalizeCommandPath(row->ServiceDll.empty() ? row->Path : row->ServiceDll, platform_.system)
             : std::string();
}

void TServiceManager::ColumnClick(TListSortState& state, int column, const TextCollation& collation,
                                  const TSignerColumn* signers) {
  constexpr int kSignerColumn = 6;
  const TListSortOrder order = ListColumnClick(state, column);
  if (signers && column == kSignerColumn)
    return SortRowsBySigner(ServiceList, Selected, *signers, collation, order.Descending,
                            [](const TServiceRow& row) { return row.File; });
  SortListRows(ServiceList, Selected, collation, order, [](const TServiceRow& row, int key) -> const std::string& {
    switch (key) {
      case 0: return row.Description;
      case 1: return row.State;
      case 2: return row.Startup;
      default: return row.KeyName;
    }
  });
}

std::string TServiceManager::ProgramOf(const TServiceRow& row) { return NormalizeCommandPath(row.Path, platform_.system); }

std::string TServiceManager::FileOf(const TServiceRow& row) {
  return row.ServiceDll.empty() ? ProgramOf(row) : NormalizeCommandPath(row.ServiceDll, platform_.system);
}

std::string TServiceManager::ReadServiceDll(RegistryKey& serviceKey, const std::string& keyName,
                                            const std::string& program) {
  // Another program's stray value says nothing of what runs.
  if (!RunsInSharedHost(program)) return {};
  std::optional<RegValue> value;
  try {
    if (auto parameters = platform_.registry.OpenKey(RegRoot::LocalMachine, kServicesKeyPath + keyName + kParametersKey,
                                                     RegAccess::Read, RegView::Native))
      value = parameters->ReadValue(kServiceDllValue);
    if (!value) value = serviceKey.ReadValue(kServiceDllValue);
  } catch (const RegistryError&) {
    return {};
  }
  if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) return {};
  // Shown, and judged as a file that is not Windows' own.
  if (value->TooLarge()) return TooLargeValueText(value->tooLargeBytes);
  std::string text = value->data.substr(0, value->data.find('\0'));
  if (value->type == RegType::ExpandString) text = ExpandEnvironmentVariables(text, platform_.system);
  return AsciiUpper(text);
}

bool TServiceManager::IsDistrustful(const std::string& file, bool serviceDll,
                                    const std::optional<TSignature>& signature) {
  // A file the process table lists as harmful is not trusted for the maker it names.
  const std::string verdict = ClassifyName(AsciiLower(SignatureFileName(file)), processDb_);
  if (IsVirusVerdict(verdict) || IsSpywareVerdict(verdict)) return true;
  if (IsWindowsSystemFile(platform_.shell, file, signature)) return false;
  // A signature that is another's, or does not verify, is never Windows' own.
  if (signature && (signature->state == SignatureState::Signed || signature->state == SignatureState::Invalid))
    return true;
  // A service DLL of the Windows folder that names no maker is the system's
  // own (as Wine's are); one naming another maker is judged as any file.
  return !(serviceDll && platform_.files.FileExists(file) && InWindowsFolder(platform_.system, file) &&
           NamesNoMaker(platform_.shell, file));
}

void TServiceManager::Tell(const std::string& text, const std::string& caption, PromptIcon icon) {
  prompter_.Message(text, caption, icon, PromptButtons::Ok);
}

void TServiceManager::TellFailure(const std::string& text, const std::string& caption, bool refused) {
  if (refused && elevation_)
    elevation_->TellRefused(text, caption);
  else
    Tell(text, caption);
}

}  // namespace tw
