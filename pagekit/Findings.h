#pragma once
// The findings of a scan: the rows of the results list ScanList. A row holds
// four texts and an image index, a registry finding the key's place (a
// startup entry also its value), a process finding the process the scan saw,
// a file finding the file's identity and a scheduled task its definition; removal and the ignore list act on a row by its type and entry,
// a registry finding by its place and a process finding by its process (the
// entry only shows them). The list model is
// portable; the results page only shows it.
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

namespace tw {

// Finding types, as the rows' captions spell them (compared exactly).
inline constexpr const char* kRunningProcess = "Running Process";
inline constexpr const char* kCriticalObject = "Critical Object";
inline constexpr const char* kTrackingCookie = "Tracking Cookie";
inline constexpr const char* kCacheTrackingCookie = "Cache Tracking Cookie";
inline constexpr const char* kFileFromRestrictedSite = "File From Restricted Site";
inline constexpr const char* kFileInfection = "File Infection";
// A value Windows starts a program from (pagekit/StartupPoints.h), and a
// scheduled task, whose program the tables list.
inline constexpr const char* kStartupEntry = "Startup Entry";
inline constexpr const char* kScheduledTask = "Scheduled Task";

// Image indexes of the finding types in the main image list.
inline constexpr int kRunningProcessImage = 2;
inline constexpr int kCriticalObjectImage = 14;
inline constexpr int kTrackingCookieImage = 22;
inline constexpr int kCacheEntryImage = 10;
inline constexpr int kFileInfectionImage = 40;
inline constexpr int kStartupEntryImage = 21;

struct TFindingRow {
  std::string InfectionType;   // the row caption
  std::string ObjectName;      // sub-item 0
  std::string Risk;            // sub-item 1: "High", "Medium" or "Low"
  std::string InfectionEntry;  // sub-item 2: the thing to remove
  int ImageIndex = 0;
  bool Checked = false;
  RegPlace Place;  // a Critical Object's key: what removal deletes
  // A Running Process's process, as the scan saw it: what removal ends.
  ProcessIdentity Process;
  // A File Infection's file as the scan found it: removal acts on that file
  // alone, never on another one put at its path since.
  std::optional<FileIdentity> FileId;
  // A Startup Entry's value in Place's key: removal deletes it, or writes
  // RepairText over it where Windows cannot do without the value (the
  // machine's logon Shell and Userinit get Windows' own back).
  std::string ValueName;
  std::string RepairText;
  // A Scheduled Task's definition as the scan read it, saved before removal
  // deletes the task at InfectionEntry.
  std::string TaskXml;
};

// ScanList's rows, in the order the stages found them (or the last sort).
struct TScanList {
  std::vector<TFindingRow> Rows;
  int Selected = -1;  // the highlighted row, -1 when none

  void Add(TFindingRow row) {
    row.Checked = false;
    Rows.push_back(std::move(row));
  }
  void Clear() {
    Rows.clear();
    Selected = -1;
  }
};

}  // namespace tw
