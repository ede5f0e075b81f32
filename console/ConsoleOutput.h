#pragma once
// What TidewallCmd prints, as text: a finding per line, a page's rows as
// lines, CSV or JSON, and the progress counter. The JSON shapes are stable
// (docs/console.md); scripts read them.
#include <string>
#include <vector>

#include "pagekit/Findings.h"
#include "pagekit/PageText.h"
#include "scanner/ScanPage.h"

namespace tw {

// The "schema" every JSON document carries first.
inline constexpr int kJsonSchemaVersion = 1;

// What every JSON document starts with.
struct TOutputInfo {
  std::string ProgramVersion;   // "v1.98"
  std::string DefinitionsDate;  // from Main.db; "" when the archive could not be read
  std::string DefinitionCount;
};

struct TScanOutput {
  std::string ScanType;  // "quick", "full", "custom"
  std::string Folder;    // the file scanner's folder; "" for a quick scan
  std::vector<TFindingRow> Findings;
  std::string ReportFile;  // "" when none was asked for
  bool RemoveAsked = false;
  // The findings still there after the removal.
  std::vector<TFindingRow> Remaining;
  // What the removal told the user.
  std::vector<std::string> Messages;
};

// Type, risk, item (the object name), entry; tab-separated, one line.
std::string FindingLine(const TFindingRow& row);
// The column names, then every row, tab-separated, a line each.
std::string PageTextLines(const TPageText& text);
// RFC 4180: a header record of the column names, then a record per row,
// each ending in CR LF; cells a spreadsheet would run as formulas begin
// with "'".
std::string PageTextCsv(const TPageText& text);

std::string ScanJson(const TOutputInfo& info, const TScanOutput& scan);
std::string PageJson(const TOutputInfo& info, const std::string& page, const TPageText& text);
// The registry backups, shaped as a page's list without its page name.
std::string BackupsJson(const TOutputInfo& info, const TPageText& text);
// The scheduled scans, shaped the same way.
std::string ScheduleJson(const TOutputInfo& info, const TPageText& text);

// What a command asked for JSON prints instead of its document when it
// fails before it has one: the error lines it wrote on standard error.
std::string ErrorJson(const TOutputInfo& info, const std::string& command, const std::vector<std::string>& errors);

// The one-line counter shown on a terminal while a scan runs.
std::string ProgressLine(const TScanPageModel& page);

}  // namespace tw
