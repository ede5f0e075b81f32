#include "browser/HijackScanPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_ToolButton31 = 200,  // "Save Report"
  IDM_HijackClearArguments,
  IDM_HijackRepair,
};

TListPageLayout HijackLayout() {
  TListPageLayout layout;
  // The index column stays hidden: it is the feeding page's own row.
  layout.columns = {{"Item Name", 300}, {"Description", 325}, {"Index", 0}};
  layout.gridLines = true;
  layout.subItemImages = true;
  layout.toolButtons = {
      {IDM_ToolButton31, "Save Report", "Save scan report to text file.", SIID_DOCASSOC, 1},
      {IDM_HijackClearArguments, "Clear Arguments", "Start the browser of the selected shortcut without its arguments.",
       SIID_LINK, 29},
      {IDM_HijackRepair, "Repair", "Repair the selected row: remove its policy, add-on, proxy or hosts-file line (saved first).", SIID_SETTINGS, 31},
  };
  return layout;
}

}  // namespace

std::string THijackListRows::Cell(size_t row, int column) const {
  const THijackRow& entry = list_.Rows()[row];
  switch (column) {
    case 0: return entry.ItemName;
    case 1: return entry.Description;
    // A class identifier where the source gives one, otherwise its row.
    case 2:
      if (!entry.ClassId.empty()) return entry.ClassId;
      return entry.Index < 0 ? std::string() : std::to_string(entry.Index);
    default: return {};
  }
}

THijackScanPage::THijackScanPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, hijackRows_, HijackLayout()),
      scan_(context, frame),
      hijackRows_(context.HijackList) {
  KeepSelectionIn(scan_.Selected);
}

void THijackScanPage::Refresh() {
  scan_.Run();
  if (!Built()) return;
  ShowRows();
  ApplyMenuState();
}

void THijackScanPage::ApplyMenuState() {
  EnableToolButton(IDM_HijackClearArguments, scan_.SelectedIsShortcut());
  EnableToolButton(IDM_HijackRepair, scan_.SelectedIsRepairable());
}

bool THijackScanPage::RunAction(PageAction action) {
  if (action != PageAction::HijackScan) return false;
  Refresh();
  filled_ = true;
  frame_.ShowPage(index_);
  Inform(kHijackNotice, kHijackNoticeTitle);
  return true;
}

void THijackScanPage::ListCommand(int command) {
  if (command == IDM_ToolButton31) scan_.SaveReport();
  if (command == IDM_HijackClearArguments) {
    scan_.ClearSelectedArguments();
    ShowRows();
    ApplyMenuState();
  }
  if (command == IDM_HijackRepair) {
    scan_.RepairSelected();
    ShowRows();
    ApplyMenuState();
  }
}

}  // namespace tw
