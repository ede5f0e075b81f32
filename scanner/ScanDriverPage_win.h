#pragma once
// The scan page (page 17): scan types RB3/RB1/RB2, the five stage boxes, the
// folder link and button, "Scan Now" / "Skip Scan", the labels and both
// progress bars. It shows TScanDriver's page model and routes every click to
// the handler of that name; the driver runs the scan. The page is the
// driver's view (it pumps messages while a stage runs) and its frame (the
// alarm, the results page, the ignore list).
#include <windows.h>

#include <memory>
#include <string>

#include "pagekit/Page_win.h"
#include "scanner/ScanDriver.h"

namespace tw {

// Control identifiers of the page, named after their widgets.
enum ScanPageControl : int {
  IDC_RB3 = 1700,  // "Quick Scan"
  IDC_RB1,         // "Full Scan"
  IDC_RB2,         // "Custom Scan"
  IDC_CheckBox1,   // "Process Scanner"
  IDC_CheckBox2,   // "Registry Scanner"
  IDC_CheckBox4,   // "Browser Cookie Scanner"
  IDC_CheckBox5,   // "Browser Activity Scanner"
  IDC_CheckBox6,   // "File Scanner"
  IDC_Label39,     // "Select drives or folders..."
  IDC_SpeedButton1,
  IDC_Button5,  // "Scan Now"
  IDC_Button6,  // "Skip Scan"
  IDC_CurrentL,
  IDC_LEntry,
  IDC_LPro,
  IDC_LFound,
  IDC_TL,
  IDC_CurrentP,
  IDC_TotalP,
};

class TScanDriverPage final : public TPage, public ScanView, public ScanFrame {
 public:
  TScanDriverPage(TAppContext& context, TWinFrame& frame, int index);
  ~TScanDriverPage() override;

  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
  TScanDriver& Driver() { return *driver_; }

  // The page protocol.
  void Enter() override { frame_.ShowPage(index_); }
  TPageText Text() override;
  bool RunAction(PageAction action) override;
  // A close during a scan: the scan stops first. False while the scan's
  // stages are still unwinding (the frame asks again).
  bool Stop() override;

  // ScanView: what the driver shows and waits through.
  void Refresh() override;
  void ProcessMessages() override;
  void Wait(int milliseconds) override;

  // ScanFrame.
  void SetNavigationEnabled(bool enabled) override;
  bool AlarmEnabled() override;
  void PlayAlarm() override;
  void ShowResultsPage() override;
  bool IsIgnored(const std::string& path) override;

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void AddHint(HWND control, const char* hint);
  void SetText(int id, const std::string& text);
  // Runs a driver handler; the page counts how deep it is inside one.
  template <class Handler>
  void Run(Handler handler);

  std::unique_ptr<TScanDriver> driver_;
  int running_ = 0;

  HWND tooltip_ = nullptr;
  HFONT linkFont_ = nullptr;
  // What the controls show, so a refresh only touches what changed.
  TScanPageModel shown_;
  bool shownOnce_ = false;
};

}  // namespace tw
