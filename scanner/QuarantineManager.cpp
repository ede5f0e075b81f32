#include "scanner/QuarantineManager.h"

#include "routines/ShellRoutines.h"

namespace tw {

TQuarantineManager::TQuarantineManager(TQuarantine& quarantine, FileSystem& files, Shell& shell,
                                       const SignatureTable& processDb, Prompter& prompter)
    : quarantine_(quarantine), files_(files), shell_(shell), processDb_(processDb), prompter_(prompter) {}

void TQuarantineManager::RzGroup6Items1Click() {
  QuaList.clear();
  Selected = -1;
  for (const TQuarantineEntry& entry : quarantine_.ReadRegister()) {
    TQuaRow row;
    row.FileName = entry.StoredName;
    row.Description = ClassifyName(OriginalFileName(entry), processDb_);
    uint64_t size = 0;
    if (entry.StoredName.find('\\') == std::string::npos)
      size = files_.FileSize(quarantine_.PathOf(entry.StoredName)).value_or(0);
    row.Size = std::to_string(size / 1024) + "KB";
    row.OriginalPath = entry.OriginalPath;
    QuaList.push_back(std::move(row));
  }
}

void TQuarantineManager::RemoveRow(size_t index) {
  QuaList.erase(QuaList.begin() + static_cast<std::ptrdiff_t>(index));
  if (Selected == static_cast<int>(index)) Selected = -1;
  else if (Selected > static_cast<int>(index)) --Selected;
}

void TQuarantineManager::ReportFailures(const std::vector<std::string>& failures) {
  if (failures.empty()) return;
  prompter_.Message(FailureSummary(failures), kQuarantineManagerTitle, PromptIcon::Warning, PromptButtons::Ok);
}

void TQuarantineManager::RestoreFile1Click() {
  std::vector<std::string> failures;
  for (size_t i = QuaList.size(); i-- > 0;) {
    if (!QuaList[i].Checked) continue;
    const TQuarantineEntry entry = EntryOf(QuaList[i]);
    const std::string quoted = "\"" + entry.StoredName + "\"";
    switch (quarantine_.Restore(entry)) {
      case RestoreResult::Restored:
        RemoveRow(i);
        break;
      case RestoreResult::Missing:
        failures.push_back("The quarantined file " + quoted + " is missing; it can not be restored.");
        break;
      case RestoreResult::TargetTaken:
        failures.push_back("Can not restore " + quoted + ": " + OriginalFullPath(entry) + " already exists.");
        break;
      case RestoreResult::TargetRedirected:
        failures.push_back("Can not restore " + quoted + " to " + OriginalFullPath(entry) +
                           ": a folder on the way there is a junction or link that may lead to another place. "
                           "The file stays in the quarantine.");
        break;
      case RestoreResult::Failed:
        failures.push_back("Can not restore " + quoted + " to " + OriginalFullPath(entry) + ".");
        break;
    }
  }
  ReportFailures(failures);
}

void TQuarantineManager::DeleteFile3Click() {
  std::vector<std::string> failures;
  for (size_t i = QuaList.size(); i-- > 0;) {
    if (!QuaList[i].Checked) continue;
    if (quarantine_.Delete(EntryOf(QuaList[i])))
      RemoveRow(i);
    else
      failures.push_back("Can not delete \"" + QuaList[i].FileName + "\" from the quarantine.");
  }
  ReportFailures(failures);
}

void TQuarantineManager::ViewProperty1Click() {
  if (Selected < 0 || Selected >= static_cast<int>(QuaList.size())) return;
  ShowFileProperties(shell_, quarantine_.PathOf(QuaList[static_cast<size_t>(Selected)].FileName));
}

void TQuarantineManager::SeleceAll1Click() {
  for (TQuaRow& row : QuaList) row.Checked = true;
}

void TQuarantineManager::DeselectAll1Click() {
  for (TQuaRow& row : QuaList) row.Checked = false;
}

void TQuarantineManager::PMQuaPopup() {
  const bool selected = Selected >= 0 && Selected < static_cast<int>(QuaList.size());
  Menu = {selected, selected, selected};
}

}  // namespace tw
