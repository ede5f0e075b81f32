#include "scanner/ScanResults.h"

#include <new>

#include "common/Text.h"
#include "pagekit/TaskActions.h"
#include "routines/FileRoutines.h"
#include "routines/RegistryRoutines.h"

namespace tw {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A finding whose path no longer names the file the scan found: a folder on
// the way swapped for a junction, the file for a link or another file.
std::string RedirectedText(const std::string& path) {
  return "Can not remove " + Quoted(path) +
         ": the path now leads through a junction or link, or to another file than the one the scan found; "
         "nothing was removed.";
}

// The row's text under a sort key: -1 the caption, then the sub-items.
std::string_view FindingText(const TFindingRow& row, int key) {
  switch (key) {
    case -1: return row.InfectionType;
    case 0: return row.ObjectName;
    case 1: return row.Risk;
    default: return row.InfectionEntry;
  }
}

}  // namespace

void TScanResults::DeleteRow(size_t index) {
  auto& rows = c_.ScanList.Rows;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
  int& selected = c_.ScanList.Selected;
  if (selected == static_cast<int>(index)) selected = -1;
  else if (selected > static_cast<int>(index)) --selected;
}

bool TScanResults::IsExistingFile(const std::string& path, std::vector<std::string>& failures) {
  const auto attributes = IsPlainFilePath(path) ? c_.files.Attributes(path) : std::nullopt;
  if (attributes && !(*attributes & FileAttr::Directory)) return true;
  if (IsPlainFilePath(path) && !attributes)
    failures.push_back("Can not remove " + Quoted(path) + ": the file was not found.");
  else
    failures.push_back("Can not remove " + Quoted(path) + ": it does not name a file.");
  return false;
}

TScanResults::Outcome TScanResults::RemoveFile(const std::string& path, int fileRemovalMode,
                                               std::vector<std::string>& failures, std::optional<FileIdentity> found) {
  if (fileRemovalMode == kFileRemovalQuarantine) {
    std::string stored;
    switch (c_.quarantine.QuarantineFile(path, &stored, found)) {
      case QuarantineResult::Moved:
        return Outcome::Removed;
      case QuarantineResult::NotAFile:
        failures.push_back("Can not remove " + Quoted(path) + ": it does not name a file.");
        break;
      case QuarantineResult::NotFound:
        failures.push_back("Can not remove " + Quoted(path) + ": the file was not found.");
        break;
      case QuarantineResult::InQuarantine:
        failures.push_back(Quoted(path) + " is already in the quarantine.");
        break;
      case QuarantineResult::NoFolder:
        failures.push_back("Can not move " + Quoted(path) + " to the quarantine: the folder " +
                           c_.quarantine.Folder() + " could not be made.");
        break;
      case QuarantineResult::Redirected:
        failures.push_back(RedirectedText(path));
        break;
      case QuarantineResult::FolderRedirected:
        failures.push_back("Can not move " + Quoted(path) + " to the quarantine: the folder " +
                           c_.quarantine.Folder() +
                           " leads through a junction or link to another place; the file was not removed.");
        break;
      case QuarantineResult::MoveFailed:
        failures.push_back("Can not move " + Quoted(path) + " to the quarantine; the file was not removed.");
        break;
      case QuarantineResult::CopyLeft:
        failures.push_back("Can not move " + Quoted(path) +
                           " to the quarantine; the file was not removed. A copy of it is kept in the quarantine as " +
                           Quoted(c_.quarantine.PathOf(stored)) + ".");
        break;
      case QuarantineResult::RegisterFailed:
        failures.push_back("Can not record " + Quoted(path) +
                           " in the quarantine register; the file was left in its place.");
        break;
    }
    return Outcome::Failed;
  }

  if (!IsExistingFile(path, failures)) return Outcome::Failed;
  switch (c_.files.CheckedRemove(path, found)) {
    case CheckedOutcome::Done:
      return Outcome::Removed;
    case CheckedOutcome::Missing:
      failures.push_back("Can not remove " + Quoted(path) + ": the file was not found.");
      break;
    case CheckedOutcome::Redirected:
      failures.push_back(RedirectedText(path));
      break;
    default:
      failures.push_back("Can not delete " + Quoted(path) + "; the file was not removed.");
      break;
  }
  return Outcome::Failed;
}

TScanResults::Outcome TScanResults::RemoveRow(const TFindingRow& row, int fileRemovalMode,
                                              std::vector<std::string>& failures) {
  const std::string& type = row.InfectionType;
  const std::string& entry = row.InfectionEntry;
  if (type == kRunningProcess) {
    // The process the scan saw, and no other: one that has ended since is
    // gone, whatever runs under its identifier or its name now. One that
    // stays (an elevated program's, which a standard user may not end, or a
    // protected one) is still a finding.
    TListedProcess process = c_.operateProcess.OpenListed(row.Process);
    switch (process.State()) {
      case TListedState::Gone:
        return Outcome::Removed;
      case TListedState::Listed:
        if (process.End()) return Outcome::Removed;
        break;
      case TListedState::StopsWindows:
        failures.push_back("Can not end the process " + Quoted(entry) + ": Windows cannot run without it.");
        return Outcome::Failed;
      case TListedState::Unchecked:
        failures.push_back("Can not end the process " + Quoted(entry) +
                           ": it cannot be told from another process that has its ID now.");
        return Outcome::Failed;
      case TListedState::Refused:
        break;
    }
    failures.push_back("Can not end the process " + Quoted(entry) + "; it is still running.");
    return Outcome::Failed;
  }
  if (type == kTrackingCookie) {
    // A cookie file the browser holds open stays where it is: reported, not
    // counted, and its row kept for a removal once the browser is closed.
    if (IsFileLocked(c_.files, entry)) {
      failures.push_back("Can not remove " + Quoted(entry) +
                         ": the file is in use; close the browser and remove it again.");
      return Outcome::Failed;
    }
    return RemoveFile(entry, fileRemovalMode, failures);
  }
  if (type == kCriticalObject) {
    // A key that is already gone counts as removed; one the user may not
    // delete, one still there afterwards, or one whose backup cannot be made
    // is reported and keeps its row.
    RegStatus status = RegStatus::Ok;
    try {
      status = DeleteRegKey(c_.registry, c_.backups, row.Place, kScanReportTitle, type + ": " + row.ObjectName);
    } catch (const BackupError& e) {
      failures.push_back(std::string(e.what()) + " The key was not deleted.");
      return Outcome::Failed;
    }
    if (status == RegStatus::Ok || status == RegStatus::Missing) return Outcome::Removed;
    failures.push_back(RegistryChangeFailure(entry, status));
    return Outcome::Failed;
  }
  if (type == kStartupEntry) {
    RegStatus status = RegStatus::Ok;
    try {
      const std::string what = type + ": " + row.ObjectName;
      status = row.RepairText.empty()
                   ? DeleteRegValue(c_.registry, c_.backups, row.Place, row.ValueName, kScanReportTitle, what)
                   : OverwriteRegString(c_.registry, c_.backups, row.Place, row.ValueName, row.RepairText,
                                        kScanReportTitle, what);
    } catch (const BackupError& e) {
      failures.push_back(std::string(e.what()) + " The value was not changed.");
      return Outcome::Failed;
    }
    if (status == RegStatus::Ok || status == RegStatus::Missing) return Outcome::Removed;
    failures.push_back(RegistryChangeFailure(entry, status));
    return Outcome::Failed;
  }
  if (type == kScheduledTask) {
    try {
      DeleteSavedTask(c_.backups, c_.tasks, entry, row.TaskXml, kScanReportTitle, type + ": " + entry);
    } catch (const BackupError& e) {
      failures.push_back(std::string(e.what()) + " The task was not deleted.");
      return Outcome::Failed;
    } catch (const TaskError& e) {
      // One deleted meanwhile is gone all the same.
      if (e.Fault() == TaskFault::Missing) return Outcome::Removed;
      failures.push_back("Can not delete the scheduled task " + Quoted(entry) + ": " + e.what());
      return Outcome::Failed;
    }
    return Outcome::Removed;
  }
  if (type == kFileFromRestrictedSite || type == kCacheTrackingCookie) {
    // The deletion's answer cannot tell an entry already gone from one that
    // stays (in use, or refused): only the cache itself can.
    c_.urlCache.DeleteEntry(entry);
    if (!c_.urlCache.HasEntry(entry)) return Outcome::Removed;
    failures.push_back("Can not remove " + Quoted(entry) + " from the browser's cache; the entry is still there.");
    return Outcome::Failed;
  }
  if (type == kFileInfection) {
    // An entry that names no file must not end a process named after a folder.
    if (!IsExistingFile(entry, failures)) return Outcome::Failed;
    // Only the processes running this very file: the tables hold folder keys
    // such as system32\wins\svchost.exe, and a match by name would end the
    // system's own svchost.exe.
    if (!c_.operateProcess.KillProcessByPath(entry))
      c_.prompter.Message("Can not delete file " + Quoted(entry) + ".", c_.ApplicationTitle, PromptIcon::None,
                          PromptButtons::Ok);
    return RemoveFile(entry, fileRemovalMode, failures, row.FileId);
  }
  return Outcome::Skipped;
}

PageRequest TScanResults::RemoveNow1Click(bool reConfirm, int fileRemovalMode) {
  auto& rows = c_.ScanList.Rows;
  if (rows.empty()) {
    c_.prompter.Message("No infection found.", kInfectionRemovalTitle, PromptIcon::Information, PromptButtons::Ok);
    return PageRequest::ShowHome;
  }
  if (reConfirm && c_.prompter.Message("Are you sure to remove all the infection?", kInfectionRemovalTitle,
                                       PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return PageRequest::Stay;

  int count = 0;
  std::vector<std::string> failures;
  std::vector<bool> failed(rows.size(), false);
  for (size_t i = rows.size(); i-- > 0;) {
    if (!rows[i].Checked) continue;
    Outcome outcome = Outcome::Failed;
    try {
      outcome = RemoveRow(rows[i], fileRemovalMode, failures);
    } catch (const std::bad_alloc&) {
      // One finding too large to handle costs only itself: the rest are
      // still removed, and what was removed is still counted and told.
      failures.push_back("Can not remove " + Quoted(rows[i].InfectionEntry) + ": there is not enough memory.");
    }
    switch (outcome) {
      case Outcome::Removed: ++count; break;
      case Outcome::Failed: failed[i] = true; break;
      case Outcome::Skipped: break;
    }
  }
  if (!failures.empty())
    c_.prompter.Message(FailureSummary(failures), kInfectionRemovalTitle, PromptIcon::Warning, PromptButtons::Ok);

  if (count >= 1) {
    c_.prompter.Message("Congratulations! You have removed " + std::to_string(count) + " infections!",
                        kInfectionRemovalTitle, PromptIcon::Information, PromptButtons::Ok);
    // The list empties, except for the findings that are still there.
    for (size_t i = rows.size(); i-- > 0;)
      if (!failed[i]) DeleteRow(i);
    return PageRequest::ShowHome;
  }
  if (failures.empty())
    c_.prompter.Message("Please select an item at least.", kInfectionRemovalTitle, PromptIcon::Information,
                        PromptButtons::Ok);
  return PageRequest::Stay;
}

void TScanResults::ToolButton6Click() {
  if (c_.ScanList.Rows.empty()) {
    c_.prompter.Message("No infection found.", kSaveReportTitle, PromptIcon::Information, PromptButtons::Ok);
    return;
  }
  TScanReportHeader header = c_.ReportHeader;
  header.GeneratedOn = c_.Now ? c_.Now() : std::string();
  const std::vector<std::string> lines = BuildScanReport(c_.ScanList, header);
  const auto file = c_.prompter.PickSaveFile(kScanReportFileName, kScanReportFilter);
  if (!file || file->empty()) return;
  try {
    c_.files.WriteLines(*file, lines);
  } catch (const FileError&) {
    c_.prompter.Message("Can not save the report to " + Quoted(*file) + ".", kSaveReportTitle, PromptIcon::Warning,
                        PromptButtons::Ok);
  }
}

void TScanResults::ToolButton36Click() {
  if (c_.prompter.Message("Do you want to add the selected item to the ignore list?", kIgnoreManagerTitle,
                          PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  auto& rows = c_.ScanList.Rows;
  int count = 0;
  std::vector<std::string> refused;
  for (size_t i = rows.size(); i-- > 0;) {
    const TFindingRow& row = rows[i];
    if (!row.Checked || row.InfectionType != kFileInfection) continue;
    if (!IsIgnoreListKey(row.InfectionEntry)) {
      refused.push_back("Can not add " + Quoted(row.InfectionEntry) +
                        " to the ignore list: the name holds a character the list can not keep.");
      continue;
    }
    // An existing key is written again, so the file holds no duplicates.
    c_.MyIni.WriteString(kIgnoreSection, row.InfectionEntry, "");
    c_.ignoreList.AddRow(row.InfectionEntry, row.ObjectName);
    DeleteRow(i);
    ++count;
  }
  if (!refused.empty())
    c_.prompter.Message(FailureSummary(refused), kIgnoreManagerTitle, PromptIcon::Warning, PromptButtons::Ok);
  else if (count == 0)
    c_.prompter.Message("Please select a file infection first.", kIgnoreManagerTitle, PromptIcon::Information,
                        PromptButtons::Ok);
}

void TScanResults::SelectAll3Click() {
  for (TFindingRow& row : c_.ScanList.Rows) row.Checked = true;
}

void TScanResults::DeselectAll2Click() {
  for (TFindingRow& row : c_.ScanList.Rows) row.Checked = false;
}

void TScanResults::CheckBox9Click(bool checked) {
  for (TFindingRow& row : c_.ScanList.Rows) row.Checked = checked;
}

void TScanResults::PMRemovePopup() {
  const auto& list = c_.ScanList;
  if (list.Rows.empty()) {
    Menu.SelectAll = Menu.DeselectAll = Menu.RemoveNow = Menu.SaveReport = Menu.AddToIgnoreList = false;
    return;
  }
  const bool fileSelected = list.Selected >= 0 && list.Selected < static_cast<int>(list.Rows.size()) &&
                            list.Rows[static_cast<size_t>(list.Selected)].InfectionType == kFileInfection;
  Menu.SelectAll = Menu.DeselectAll = Menu.RemoveNow = Menu.SaveReport = true;
  Menu.AddToIgnoreList = fileSelected;
  Menu.AddToIgnoreButton = fileSelected;
}

void TScanResults::ScanListColumnClick(int column) {
  const TListSortOrder order = ListColumnClick(c_.SortState, column);
  SortListRows(c_.ScanList.Rows, c_.ScanList.Selected, c_.Collation, order, FindingText);
}

PageRequest TScanResults::RzGroup6Items0Click() {
  if (!c_.ScanList.Rows.empty()) return PageRequest::ShowResults;
  c_.prompter.Message("No infection found,please scan your computer first.", kScanReportTitle,
                      PromptIcon::Information, PromptButtons::Ok);
  return PageRequest::Stay;
}

}  // namespace tw
