#pragma once
// What a page asks of the window around it. The main window is one frame;
// the console program and the tests have frames of their own.
#include <string>

#include "common/HandOver.h"

namespace tw {

// Work one page asks of another, through the page table (the page that
// owns the work answers it; a page not built yet ignores it).
enum class PageAction {
  ScanNow,             // the scan page: "Scan Now" (the start-up scan)
  ProcessDictionary,   // the process page: "Process Online Search" (F3)
  FileSweeper,         // choose a file to delete at restart
  HijackScan,          // the hijack page: scan and show the report
  SpywareImmunizer,    // the immunizer page: its Spyware Immunizer category
  Refresh,             // any page: fill it again from the system (the hijack scan's sources)
};

class TFrame {
 public:
  virtual ~TFrame() = default;
  // Shows a page as it is.
  virtual void ShowPage(int index) = 0;
  // A navigation item's entry: the page fills itself when empty and shows.
  virtual void EnterPage(int index) = 0;
  // Asks the page at `index` to do `action`; false when it has no such work.
  virtual bool RunPageAction(int index, PageAction action) = 0;
  // Panel 0 of the status bar.
  virtual void SetHint(const std::string& text) = 0;
  // The navigation groups, disabled while a scan runs.
  virtual void SetNavigationEnabled(bool enabled) = 0;
  // Sounds the alarm (the caller has checked the "Alarm" setting).
  virtual void PlayAlarm() = 0;
  // Calls from worker threads, run on the user-interface thread.
  virtual THandOver& HandOver() = 0;
};

}  // namespace tw
