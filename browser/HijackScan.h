#pragma once
// The hijack scan: one list of the places hijackers sit, gathered from the
// pages that find them (startup entries, file associations, services,
// browser extensions, browser add-ons). Each of those pages appends its rows
// to the context's hijack list whenever it fills; the scan clears the list
// and has them filled again, in order, through the frame. A page that fails
// leaves one row saying so and the scan goes on with the next. After the
// pages, the scan adds the browser shortcuts with arguments of its own
// finding (browser/BrowserShortcuts.h), today's browsers' policy pages and
// pushed extensions (browser/BrowserHijacks.h), the hosts file's redirects
// (browser/HostsHijacks.h) and the proxy, DNS and lock settings
// (browser/SettingHijacks.h); the hijack page repairs them.
#include <string>
#include <vector>

#include "browser/BrowserHijacks.h"
#include "browser/BrowserShortcuts.h"
#include "browser/HostsHijacks.h"
#include "browser/SettingHijacks.h"
#include "pagekit/AppContext.h"
#include "pagekit/Frame.h"
#include "pagekit/ScanReport.h"

namespace tw {

inline constexpr char kHijackReportFileName[] = "Tidewall-HijackReport.txt";
inline constexpr char kHijackReportTitle[] = "Save Report";
inline constexpr char kHijackNoticeTitle[] = "Important";
inline constexpr char kHijackNotice[] =
    "This hijack report is used for those people who are familiar with computer knowlege.You can not remove them "
    "here,but you can pick a category at left-side,then remove them.";
// The description of the row a failed source leaves.
inline constexpr char kHijackScanFailed[] = "Not Scanned";

// The pages the scan fills, in order.
std::vector<int> HijackSources();

// The report: the header lines, then "Description: Item Name" per row.
std::vector<std::string> BuildHijackReport(const THijackList& list, const TScanReportHeader& header);

class THijackScan {
 public:
  THijackScan(TAppContext& context, TFrame& frame) : context_(context), frame_(frame) {}

  // Clears the hijack list and has every source page fill again.
  void Run();
  // "Save Report": asks for the file and writes the report through a new
  // file that then takes the chosen one's place; a failure is told.
  void SaveReport();

  DateTimeSource Now = LocalDateTimeText;

  // The highlighted row of the hijack list (-1: none).
  int Selected = -1;
  // Whether it is a browser shortcut this scan found.
  bool SelectedIsShortcut() const;
  // "Clear Arguments": the highlighted shortcut starts its browser without
  // arguments (ClearShortcutArguments), and its row goes once that is done.
  void ClearSelectedArguments();

  // The browser shortcuts the last scan found; their rows' Index points here.
  const std::vector<TBrowserShortcut>& Shortcuts() const { return shortcuts_; }

  // Whether it is a row of this scan's own that Repair acts on: a browser's,
  // the hosts file's, or a setting's.
  bool SelectedIsRepairable() const;
  // "Repair": the highlighted row repaired (a browser's as its page repairs
  // it, TBrowserHijacks::Repair); its row goes once that is done.
  void RepairSelected();

 private:
  void AddShortcutRows();

  TAppContext& context_;
  TFrame& frame_;
  std::vector<TBrowserShortcut> shortcuts_;
  TBrowserHijacks browserHijacks_{context_};
  THostsHijacks hostsHijacks_{context_};
  TSettingHijacks settingHijacks_{context_};
};

}  // namespace tw
