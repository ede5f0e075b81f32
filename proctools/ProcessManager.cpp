#include "proctools/ProcessManager.h"

#include <cstdio>

#include "common/Text.h"
#include "routines/CommandPath.h"
#include "routines/ShellRoutines.h"
#include "routines/VersionInfo.h"

namespace tw {

namespace {

constexpr char kSystemMaker[] = "Microsoft Corporation";
constexpr int kCompanyNameItem = 1;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsFullPath(std::string_view path) {
  return (path.size() > 3 && path[1] == ':' && path[2] == '\\') || path.starts_with("\\\\");
}

}  // namespace

TProcessVerdict VerdictOf(std::string_view analysis) {
  // By the whole category prefix: "(System Process) " and "(Spyware/Adware) "
  // share their first letter, and only one of them is a threat.
  if (analysis == "(Unknown)") return TProcessVerdict::Unknown;
  if (analysis.starts_with("(Virus/Trojan/Worm) ") || analysis.starts_with("(Spyware/Adware) "))
    return TProcessVerdict::Threat;
  if (analysis.starts_with("(System Process) ") || analysis.starts_with("(General Software) "))
    return TProcessVerdict::Trusted;
  return TProcessVerdict::None;
}

std::string KilobyteText(uint64_t bytes) { return std::to_string(bytes / 1024) + " KB"; }

std::string AddressText(uint64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(address));
  return text;
}

TProcessManager::TProcessManager(Platform& platform, Processes& processes, TQuarantine& quarantine,
                                 const SignatureTable& processDb, Prompter& prompter, const LinkSettings& links)
    : platform_(platform),
      processes_(processes),
      quarantine_(quarantine),
      processDb_(processDb),
      prompter_(prompter),
      links_(links) {}

void TProcessManager::Refresh3Click() {
  const uint32_t selectedId = SelectedRow() ? SelectedRow()->ProcessId : 0;
  ProList.clear();
  Selected = -1;
  // Without the privilege other users' processes stay out of the list; a
  // standard user does not hold it, and the list is then what they may read.
  processes_.EnableDebugPrivilege(true);
  const std::vector<ProcessEntry> snapshot = processes_.Snapshot();
  if (snapshot.empty()) {
    ModuleList.clear();
    PMProcessPopup();
    Tell("The running processes could not be listed.");
    return;
  }
  for (const ProcessEntry& process : snapshot) {
    const uint32_t id = process.processId;
    if (IsIdleOrSystemProcess(id)) continue;
    // A process that refuses to be read (or has just ended) is left out.
    ProcessModules modules = processes_.Modules(id);
    if (modules.access != ProcessAccess::Opened) continue;
    TProcessRow row;
    row.ProcessId = id;
    row.ProcessIdText = std::to_string(id);
    row.Modules = std::move(modules.list);
    if (!row.Modules.empty()) row.Name = row.Modules.front().name;
    row.Size = KilobyteText(row.Modules.empty() ? 0 : row.Modules.front().imageSize);
    row.Analysis = ClassifyName(AsciiLower(row.Name), processDb_);
    row.Verdict = VerdictOf(row.Analysis);
    if (selectedId != 0 && id == selectedId) Selected = static_cast<int>(ProList.size());
    ProList.push_back(std::move(row));
  }
  if (Selected >= 0)
    ShowProcessModules();
  else
    ModuleList.clear();
  PMProcessPopup();
}

const TProcessRow* TProcessManager::SelectedRow() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= ProList.size()) return nullptr;
  return &ProList[static_cast<size_t>(Selected)];
}

void TProcessManager::PMProcessPopup() { MenuEnabled = SelectedRow() != nullptr; }

void TProcessManager::ProListClick() {
  PMProcessPopup();
  if (SelectedRow()) ShowProcessModules();
}

void TProcessManager::ShowProcessModules() {
  ModuleList.clear();
  const TProcessRow* row = SelectedRow();
  if (!row) return;
  for (const ModuleEntry& module : row->Modules) {
    TModuleRow shown;
    shown.Path = module.path;
    shown.Size = KilobyteText(module.imageSize);
    shown.Address = AddressText(module.entryPoint);
    shown.SystemFile = IsSystemFile(module.path);
    shown.Analysis = shown.SystemFile ? "Windows System File" : row->Analysis;
    shown.Verdict = shown.SystemFile ? TProcessVerdict::Trusted : row->Verdict;
    ModuleList.push_back(std::move(shown));
  }
}

std::string TProcessManager::FileOf(const std::string& modulePath) {
  // The system names most modules by a full path, kept as it is; the kernel's
  // forms ("\SystemRoot\...", "\??\C:\...") become one.
  if (modulePath.empty() || IsFullPath(modulePath)) return modulePath;
  return NormalizeCommandPath(modulePath, platform_.system);
}

bool TProcessManager::IsSystemFile(const std::string& path) {
  const std::string file = FileOf(path);
  return !file.empty() && GetVersionInfoItem(platform_.shell, file, kCompanyNameItem) == kSystemMaker;
}

bool TProcessManager::EndProcess(const TProcessRow& row) {
  const std::string name = row.Name.empty() ? "with the ID " + row.ProcessIdText : row.Name + " (ID " + row.ProcessIdText + ")";
  // The identifier may have passed to another program since the list was
  // made; that one is not the user's choice. A process whose program was
  // known must still be that program, readable as it was then.
  const ProcessModules now = processes_.Modules(row.ProcessId);
  if (!row.Modules.empty() && (now.access != ProcessAccess::Opened || now.list.empty() ||
                               !AsciiEqualsNoCase(now.list.front().path, row.Modules.front().path))) {
    Tell("The process " + name + " has already ended; nothing was ended.");
    return false;
  }
  if (processes_.Terminate(row.ProcessId)) return true;
  Tell("The process " + name + " could not be ended.");
  return false;
}

void TProcessManager::erminate1Click() {
  const TProcessRow* selected = SelectedRow();
  if (!selected) return;
  const TProcessRow row = *selected;
  EndProcess(row);
  Selected = -1;
  Refresh3Click();
}

void TProcessManager::DeleteFile2Click() {
  const TProcessRow* selected = SelectedRow();
  if (!selected) return;
  const TProcessRow row = *selected;
  const std::string file = FileOf(row.File());
  if (file.empty()) {
    Tell("The program file of the selected process is not known; nothing was removed.", kRemoveFileTitle);
    return;
  }
  if (prompter_.Message(kRemoveFileQuestion, kRemoveFileTitle, PromptIcon::Question, PromptButtons::YesNo) ==
      PromptAnswer::Yes) {
    // A running program file cannot be moved; a process that stays keeps it.
    if (EndProcess(row)) {
      const QuarantineResult result = quarantine_.QuarantineFile(file);
      if (result == QuarantineResult::NotFound)
        Tell("The process was ended, but its file " + Quoted(file) + " was not found.", kRemoveFileTitle);
      else if (result == QuarantineResult::CopyLeft)
        Tell("The process was ended, but its file " + Quoted(file) +
                 " could not be removed. A copy of it is kept in the quarantine.",
             kRemoveFileTitle);
      else if (result != QuarantineResult::Moved)
        Tell("The process was ended, but its file " + Quoted(file) +
                 " could not be moved into the quarantine; it was left in its place.",
             kRemoveFileTitle);
    }
  }
  Selected = -1;
  Refresh3Click();
}

void TProcessManager::FilePoperty1Click() {
  const TProcessRow* row = SelectedRow();
  if (!row || row->File().empty()) return;
  const std::string file = FileOf(row->File());
  if (!ShowFileProperties(platform_.shell, file)) Tell("The properties of " + Quoted(file) + " could not be shown.");
}

void TProcessManager::OpenFolder2Click() {
  const TProcessRow* row = SelectedRow();
  if (!row) return;
  const std::string file = FileOf(row->File());
  const size_t slash = file.find_last_of('\\');
  if (slash == std::string::npos) return;
  ShellOpen(platform_.shell, file.substr(0, slash + 1));
}

void TProcessManager::Dictionary1Click() {
  const auto name = prompter_.InputBox(kProcessDictionaryCaption, kProcessDictionaryPrompt, "");
  if (!name || name->empty()) return;
  ShellOpen(platform_.shell, LookupAddress(links_, *name));
}

void TProcessManager::ProListColumnClick(TListSortState& state, int column, const TextCollation& collation) {
  const TListSortOrder order = ListColumnClick(state, column);
  SortListRows(ProList, Selected, collation, order, [](const TProcessRow& row, int key) -> const std::string& {
    switch (key) {
      case 0: return row.ProcessIdText;
      case 1: return row.Size;
      case 2: return row.Analysis;
      default: return row.Name;
    }
  });
}

void TProcessManager::ModuleListColumnClick(TListSortState& state, int column, const TextCollation& collation) {
  const TListSortOrder order = ListColumnClick(state, column);
  int none = -1;
  SortListRows(ModuleList, none, collation, order, [](const TModuleRow& row, int key) -> const std::string& {
    switch (key) {
      case 0: return row.Size;
      case 1: return row.Address;
      case 2: return row.Analysis;
      default: return row.Path;
    }
  });
}

void TProcessManager::Tell(const std::string& text, const std::string& caption) {
  prompter_.Message(text, caption, PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace tw
