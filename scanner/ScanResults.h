#pragma once
// The results page's logic: the findings list ScanList, its check marks and
// menu enabling, removal of the checked findings by type, the scan report,
// the column sort, moving file findings to the ignore list, and the
// navigation item that leads to the page. The Win32 page only shows the rows
// and routes its events here.
//
// Removal touches nothing but the finding itself: a "Running Process" ends
// the process the scan saw, while it is still that process (TListedProcess),
// and counts as removed only when that process no longer runs; a "File
// Infection" ends only the processes whose program file is that very file (by
// full path, not by name); a file is handed to the shell only when the entry names one
// existing file by an absolute path (IsPlainFilePath), never a folder, a
// wildcard or an empty name; a file that could not be moved or deleted is
// reported, is not counted and keeps its row; so is a registry key the user
// may not delete or that is still there, a cache entry the browser's cache
// still holds and a cookie file in use. A registry key is saved into the
// backups before it is deleted (routines/Backups.h); a key whose backup
// cannot be made stays, and is reported and keeps its row in the same way,
// as does a finding whose removal ran out of memory. A "Startup Entry" is
// its value alone, saved and then deleted (or, for a logon value Windows
// needs, saved and overwritten with Windows' own); a "Scheduled Task" is
// deleted through the Task Scheduler after its definition is saved, so
// `backups restore` registers it again.
#include <string>
#include <vector>

#include "common/DateTimeText.h"
#include "common/ListSort.h"
#include "common/Prompter.h"
#include "pagekit/Findings.h"
#include "pagekit/IgnoreList.h"
#include "pagekit/Quarantine.h"
#include "pagekit/ScanReport.h"
#include "pagekit/UOperateProcess.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/ScheduledTasks.h"
#include "platform/UrlCache.h"
#include "routines/Backups.h"

namespace tw {

inline constexpr char kInfectionRemovalTitle[] = "Infection Removal";
inline constexpr char kSaveReportTitle[] = "Save Report";
inline constexpr char kScanReportTitle[] = "Scan Report";

// FileRemovalMode values.
inline constexpr int kFileRemovalQuarantine = 0;
inline constexpr int kFileRemovalDelete = 1;

// Enabled state of PMRemove's items and of the "Add To Ignore List" tool button.
struct TRemoveMenuState {
  bool SelectAll = true;
  bool DeselectAll = true;
  bool RemoveNow = true;
  bool SaveReport = true;
  bool AddToIgnoreList = true;
  bool AddToIgnoreButton = false;  // disabled at start
};

// Where the main window goes after a handler.
enum class PageRequest { Stay, ShowHome, ShowResults };

// What the results page works with; owned by the main window.
struct TScanResultsContext {
  TScanList& ScanList;
  TListSortState& SortState;
  const TextCollation& Collation;
  Prompter& prompter;
  FileSystem& files;
  Registry& registry;
  TBackups& backups;
  ScheduledTasks& tasks;
  UrlCache& urlCache;
  TOperateProcess& operateProcess;
  IniFile& MyIni;
  TQuarantine& quarantine;
  TIgnoreList& ignoreList;
  std::string ApplicationTitle;  // the title of the "Can not delete file" box
  // Everything of the report header but the time, which comes from `Now`.
  TScanReportHeader ReportHeader;
  DateTimeSource Now = LocalDateTimeText;
};

class TScanResults {
 public:
  explicit TScanResults(TScanResultsContext context) : c_(std::move(context)) {}

  TRemoveMenuState Menu;

  // "Remove Now" (tool button and menu). `reConfirm` is the live state of
  // "Show confirmation before remove infections"; `fileRemovalMode` is
  // FileRemovalMode.
  PageRequest RemoveNow1Click(bool reConfirm, int fileRemovalMode);
  // "Save Report" (tool button and menu).
  void ToolButton6Click();
  // "Add To Ignore List" (tool button and menu).
  void ToolButton36Click();
  void SelectAll3Click();
  void DeselectAll2Click();
  // The select-all box: checks every row when checked, unchecks every row otherwise.
  void CheckBox9Click(bool checked);
  // The menu opening, and every click in the list.
  void PMRemovePopup();
  // A click on the header of `column` (0 = the caption column).
  void ScanListColumnClick(int column);
  // Navigation item "Scan Report": ShowResults, or Stay after a message when
  // there is nothing to show.
  PageRequest RzGroup6Items0Click();

 private:
  enum class Outcome { Removed, Skipped, Failed };
  Outcome RemoveRow(const TFindingRow& row, int fileRemovalMode, std::vector<std::string>& failures);
  // `found` is the file's identity when the scan found it: only that very
  // file is moved or deleted.
  Outcome RemoveFile(const std::string& path, int fileRemovalMode, std::vector<std::string>& failures,
                     std::optional<FileIdentity> found = std::nullopt);
  // True when the path names one existing file; otherwise the reason joins `failures`.
  bool IsExistingFile(const std::string& path, std::vector<std::string>& failures);
  void DeleteRow(size_t index);

  TScanResultsContext c_;
};


}  // namespace tw
