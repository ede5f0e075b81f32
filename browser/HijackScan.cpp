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
