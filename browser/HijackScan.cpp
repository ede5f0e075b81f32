#include "browser/HijackScan.h"

#include <exception>

#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "platform/FileSystem.h"

namespace tw {

std::vector<int> HijackSources() {
  return {kStartupPage, kAssociationPage, kServicePage, kExtensionPage, kHelperObjectPage};
}

std::vector<std::string> BuildHijackReport(const THijackList& list, const TScanReportHeader& header) {
  std::vector<std::string> lines = ReportHeaderLines("Tidewall Hijack Report", header);
  lines.reserve(lines.size() + list.Rows().size());
  // Escaped as in the scan report: a name never makes a line of its own.
  for (const THijackRow& row : list.Rows())
    lines.push_back(ShownName(row.Description) + ": " + ShownName(row.ItemName));
  return lines;
}

void THijackScan::Run() {
  context_.HijackList.Clear();
  Selected = -1;
  for (int page : HijackSources()) {
    // One source that fails must not cost the user the others.
    std::string failure;
    try {
      frame_.RunPageAction(page, PageAction::Refresh);
      continue;
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unexpected error";
    }
    std::string item = Pages()[page].title;
    item.append(": ").append(failure);
    context_.HijackList.Append(kHijackScanFailed, std::move(item), -1, -1);
  }
  try {
    browserHijacks_.AddRows(context_.HijackList);
  } catch (const std::exception& error) {
    context_.HijackList.Append(kHijackScanFailed, std::string("Browsers: ") + error.what(), -1, -1);
  }
  AddShortcutRows();
  try {
    hostsHijacks_.AddRows(context_.HijackList);
  } catch (const std::exception& error) {
    context_.HijackList.Append(kHijackScanFailed, std::string("Hosts file: ") + error.what(), -1, -1);
  }
  try {
    settingHijacks_.AddRows(context_.HijackList);
  } catch (const std::exception& error) {
    context_.HijackList.Append(kHijackScanFailed, std::string("Network and lock settings: ") + error.what(), -1, -1);
  }
}

void THijackScan::AddShortcutRows() {
  shortcuts_.clear();
  try {
    shortcuts_ = FindBrowserShortcuts(context_.platform);
  } catch (const std::exception& error) {
    context_.HijackList.Append(kHijackScanFailed, std::string(kBrowserShortcutHijack) + ": " + error.what(), -1, -1);
  }
  for (size_t i = 0; i < shortcuts_.size(); ++i)
    context_.HijackList.Append(kBrowserShortcutHijack, BrowserShortcutItem(shortcuts_[i]), static_cast<int>(i),
                               kBrowserShortcutImage);
}

bool THijackScan::SelectedIsShortcut() const {
  const std::vector<THijackRow>& rows = context_.HijackList.Rows();
  if (Selected < 0 || static_cast<size_t>(Selected) >= rows.size()) return false;
  const THijackRow& row = rows[static_cast<size_t>(Selected)];
  return row.Description == kBrowserShortcutHijack && row.Index >= 0 &&
         static_cast<size_t>(row.Index) < shortcuts_.size();
}

void THijackScan::ClearSelectedArguments() {
  if (!SelectedIsShortcut()) return;
  // A copy: the messages on the way let the window run, and a scan then
  // would make the lists anew.
  const TBrowserShortcut shortcut =
      shortcuts_[static_cast<size_t>(context_.HijackList.Rows()[static_cast<size_t>(Selected)].Index)];
  if (!ClearShortcutArguments(context_, shortcut, Pages()[kHijackPage].title)) return;
  context_.HijackList.Remove(static_cast<size_t>(Selected));
  Selected = -1;
}

bool THijackScan::SelectedIsRepairable() const {
  const std::vector<THijackRow>& rows = context_.HijackList.Rows();
  if (Selected < 0 || static_cast<size_t>(Selected) >= rows.size()) return false;
  const THijackRow& row = rows[static_cast<size_t>(Selected)];
  return browserHijacks_.Repairs(row) || hostsHijacks_.Repairs(row) || settingHijacks_.Repairs(row);
}

void THijackScan::RepairSelected() {
  if (!SelectedIsRepairable()) return;
  // A copy: the repair asks its questions and reads the browsers again
  // before the row is taken out.
  const THijackRow row = context_.HijackList.Rows()[static_cast<size_t>(Selected)];
  const std::string page = Pages()[kHijackPage].title;
  const bool repaired = browserHijacks_.Repairs(row) ? browserHijacks_.Repair(row)
                        : hostsHijacks_.Repairs(row) ? hostsHijacks_.Repair(row, page)
                                                     : settingHijacks_.Repair(row, page);
  if (!repaired) return;
  context_.HijackList.Remove(static_cast<size_t>(Selected));
  Selected = -1;
}

void THijackScan::SaveReport() {
  const auto file = context_.prompter.PickSaveFile(kHijackReportFileName, kScanReportFilter);
  if (!file || file->empty()) return;
  TScanReportHeader header = context_.ReportHeader;
  header.GeneratedOn = Now ? Now() : std::string();
  try {
    context_.platform.files.WriteLines(*file, BuildHijackReport(context_.HijackList, header));
  } catch (const FileError&) {
    std::string text = "Can not save the report to \"";
    text.append(*file).append("\".");
    context_.prompter.Message(text, kHijackReportTitle, PromptIcon::Warning, PromptButtons::Ok);
  }
}

}  // namespace tw
