#include "proctools/ProcessManager.h"

#include <algorithm>
#include <cstdio>

#include "common/Text.h"
#include "proctools/SystemFiles.h"
#include "routines/CommandPath.h"
#include "routines/OpenDirectory.h"
#include "routines/ShellRoutines.h"
#include "routines/SystemFolders.h"

namespace tw {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The last column of the process list and of the module list alike.
constexpr int kSignerColumn = 4;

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
                                 const SignatureTable& processDb, Prompter& prompter, const LinkSettings& links,
                                 TSignerColumn* signers)
    : platform_(platform),
      processes_(processes),
      quarantine_(quarantine),
      processDb_(processDb),
      prompter_(prompter),
      links_(links),
      signers_(signers) {}

void TProcessManager::Refresh3Click() {
  const uint32_t selectedId = SelectedRow() ? SelectedRow()->ProcessId : 0;
  ProList.clear();
  Selected = -1;
  // Without the privilege other users' processes refuse to be read; a
  // standard user does not hold it, and their rows then say so.
  administrator_ = processes_.EnableDebugPrivilege(true);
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
    ProcessModules modules = processes_.Modules(id);
    // A process that has ended since the snapshot is not listed.
    if (modules.access == ProcessAccess::Gone) continue;
    TProcessRow row;
    row.ProcessId = id;
    row.ProcessIdText = std::to_string(id);
    row.Readable = modules.access == ProcessAccess::Opened;
    row.Program = ProgramOf(modules);
    row.File = FileOf(row.Program);
    row.Listed = {id, modules.creationTime, modules.imagePath};
    row.Modules = std::move(modules.list);
    row.Name = row.Modules.empty() ? process.exeFile : row.Modules.front().name;
    if (row.Readable)
      row.Size = KilobyteText(row.Modules.empty() ? 0 : row.Modules.front().imageSize);
    else
      row.Size = kAccessDenied;
    // The table knows programs by their file name, which the snapshot has for
    // every process, readable or not.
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

std::string TProcessManager::ProgramOf(const ProcessModules& modules) {
  if (!modules.list.empty()) return modules.list.front().path;
  return modules.imagePath.value_or(std::string());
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
  if (!row->Readable) {
    TModuleRow shown;
    shown.Path = kAccessDenied;
    shown.Analysis = administrator_ ? "Protected process" : "Needs administrator rights";
    ModuleList.push_back(std::move(shown));
    return;
  }
  for (const ModuleEntry& module : row->Modules) {
    TModuleRow shown;
    shown.Path = module.path;
    shown.Size = KilobyteText(module.imageSize);
    shown.Address = AddressText(module.entryPoint);
    shown.File = FileOf(module.path);
    shown.SystemFile = IsWindowsSystemFile(platform_.shell, shown.File,
                                           signers_ ? signers_->Known(shown.File) : std::nullopt);
    shown.Analysis = shown.SystemFile ? "Windows System File" : row->Analysis;
    shown.Verdict = shown.SystemFile ? TProcessVerdict::Trusted : row->Verdict;
    ModuleList.push_back(std::move(shown));
  }
  if (signers_) {
    int none = -1;
    EraseHiddenRows(ModuleList, none, *signers_, [](const TModuleRow& module) { return module.File; });
  }
}

std::vector<std::string> TProcessManager::SignerFiles() const {
  return FilesOfRows(ProList, [](const TProcessRow& row) { return row.File; });
}

bool TProcessManager::TakeVerdicts() {
  if (!signers_) return false;
  const bool erased =
      EraseHiddenRows(ProList, Selected, *signers_, [](const TProcessRow& row) { return row.File; });
  if (SelectedRow())
    ShowProcessModules();
  else
    ModuleList.clear();
  PMProcessPopup();
  return erased;
}

std::string TProcessManager::FileOf(const std::string& modulePath) {
  // The system names most modules by a full path, kept as it is; the kernel's
  // forms ("\SystemRoot\...", "\??\C:\...") become one.
  if (modulePath.empty() || IsFullPath(modulePath)) return modulePath;
  return NormalizeCommandPath(modulePath, platform_.system);
}

std::string TProcessManager::Named(const TProcessRow& row) {
  return row.Name.empty() ? "with the ID " + row.ProcessIdText : row.Name + " (ID " + row.ProcessIdText + ")";
}

void TProcessManager::TellNotReadable(const TProcessRow& row, const std::string& nothingDone,
                                      const std::string& caption) {
  // Run as administrator, only a protected process refuses this program.
  const char* const why =
      administrator_ ? " refuses to be read, even by an administrator; " : " cannot be read without administrator rights; ";
  Tell("The process " + Named(row) + why + nothingDone, caption);
}

TListedProcess TProcessManager::OpenToEnd(const TProcessRow& row, const std::string& nothingDone,
                                          const std::string& caption) {
  TListedProcess process(processes_, row.Listed, GetSystemDir(platform_.system));
  const std::string named = Named(row);
  switch (process.State()) {
    case TListedState::Listed: break;
    case TListedState::Gone: Tell("The process " + named + " has already ended; " + nothingDone, caption); break;
    case TListedState::Refused:
      Tell("The process " + named + " could not be opened to be ended; " + nothingDone, caption);
      break;
    case TListedState::Unchecked:
      Tell("The process " + named + " cannot be told from another process that got its ID; " + nothingDone, caption);
      break;
    case TListedState::StopsWindows:
      Tell("Windows cannot run without the process " + named + "; " + nothingDone, caption);
      break;
  }
  return process;
}

bool TProcessManager::AskAndEnd(TListedProcess& process, const TProcessRow& row, const char* question,
                                const char* caption) {
  if (prompter_.Message(question, caption, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  if (process.End()) return true;
  Tell("The process " + Named(row) + " could not be ended.", caption);
  return false;
}

bool TProcessManager::erminate1Click() {
  const TProcessRow* selected = SelectedRow();
  if (!selected) return false;
  const TProcessRow row = *selected;
  bool ended = false;
  if (!row.Readable) {
    TellNotReadable(row, "nothing was ended.");
  } else {
    TListedProcess process = OpenToEnd(row, "nothing was ended.", kProcessManagerTitle);
    ended = process.State() == TListedState::Listed && AskAndEnd(process, row, kKillProcessQuestion, kKillProcessTitle);
  }
  Selected = -1;
  Refresh3Click();
  return ended;
}

bool TProcessManager::DeleteFile2Click() {
  const TProcessRow* selected = SelectedRow();
  if (!selected) return false;
  const TProcessRow row = *selected;
  if (!row.Readable) {
    TellNotReadable(row, "nothing was removed.", kRemoveFileTitle);
    return false;
  }
  const std::string file = FileOf(row.Program);
  if (file.empty()) {
    Tell("The program file of the selected process is not known; nothing was removed.", kRemoveFileTitle);
    return false;
  }
  // As the service page keeps a service's program that belongs to Windows.
  const std::optional<TSignature> signature = signers_ ? std::optional(signers_->Verify(file)) : std::nullopt;
  if (IsWindowsSystemFile(platform_.shell, file, signature) || InWindowsFolder(platform_.system, file)) {
    Tell("The file " + Quoted(file) + " is part of Windows; nothing was removed.", kRemoveFileTitle);
    return false;
  }
  bool moved = false;
  TListedProcess process = OpenToEnd(row, "nothing was removed.", kRemoveFileTitle);
  // A running program file cannot be moved; a process that stays keeps it.
  if (process.State() == TListedState::Listed && AskAndEnd(process, row, kRemoveFileQuestion, kRemoveFileTitle)) {
    const QuarantineResult result = quarantine_.QuarantineFile(file);
    moved = result == QuarantineResult::Moved;
    if (result == QuarantineResult::NotFound)
      Tell("The process was ended, but its file " + Quoted(file) + " was not found.", kRemoveFileTitle);
    else if (result == QuarantineResult::Redirected)
      Tell("The process was ended, but its file " + Quoted(file) +
               " was not removed: its path now leads through a junction or link to another place.",
           kRemoveFileTitle);
    else if (result == QuarantineResult::CopyLeft)
      Tell("The process was ended, but its file " + Quoted(file) +
               " could not be removed. A copy of it is kept in the quarantine.",
           kRemoveFileTitle);
    else if (!moved)
      Tell("The process was ended, but its file " + Quoted(file) +
               " could not be moved into the quarantine; it was left in its place.",
           kRemoveFileTitle);
  }
  Selected = -1;
  Refresh3Click();
  return moved;
}

const TProcessRow* TProcessManager::KnownFileRow() {
  const TProcessRow* row = SelectedRow();
  if (!row) return nullptr;
  if (!row->Readable) {
    TellNotReadable(*row, "its program file is not known.");
    return nullptr;
  }
  if (row->Program.empty()) {
    Tell("The program file of the selected process is not known.");
    return nullptr;
  }
  return row;
}

void TProcessManager::FilePoperty1Click() {
  const TProcessRow* row = KnownFileRow();
  if (!row) return;
  const std::string file = FileOf(row->Program);
  if (!ShowFileProperties(platform_.shell, file)) Tell("The properties of " + Quoted(file) + " could not be shown.");
}

void TProcessManager::OpenFolder2Click() {
  const TProcessRow* row = KnownFileRow();
  if (!row) return;
  OpenDirectoryOf(platform_, FileOf(row->Program));
}

void TProcessManager::Dictionary1Click() {
  const auto name = prompter_.InputBox(kProcessDictionaryCaption, kProcessDictionaryPrompt, "");
  if (!name || name->empty()) return;
  ShellOpen(platform_.shell, LookupAddress(links_, *name));
}

void TProcessManager::ProListColumnClick(TListSortState& state, int column, const TextCollation& collation) {
  const TListSortOrder order = ListColumnClick(state, column);
  if (signers_ && column == kSignerColumn)
    return SortRowsBySigner(ProList, Selected, *signers_, collation, order.Descending,
                            [](const TProcessRow& row) { return row.File; });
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
  if (signers_ && column == kSignerColumn)
    return SortRowsBySigner(ModuleList, none, *signers_, collation, order.Descending,
                            [](const TModuleRow& row) { return row.File; });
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
