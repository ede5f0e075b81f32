#pragma once
// The hijack report page: the list HijackList (what the hijack scan
// gathered; no menu) and the tool buttons "Save Report", "Clear Arguments"
// (enabled while a browser shortcut's row is highlighted) and "Repair"
// (while a row the scan repairs is: a browser's policy page or pushed
// extension, a hosts-file line, a proxy, DNS or lock setting).
// The home page's "Scan System Hijacker" runs the scan and shows it.
#include <windows.h>

#include "browser/HijackScan.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class THijackListRows final : public TListRows {
 public:
  explicit THijackListRows(const THijackList& list) : list_(list) {}
  size_t RowCount() const override { return list_.Rows().size(); }
  std::string Cell(size_t row, int column) const override;
  int SubItemImage(size_t row, int column) const override { return column == 1 ? list_.Rows()[row].Image : -1; }

 private:
  const THijackList& list_;
};

class THijackScanPage final : public TListPage {
 public:
  THijackScanPage(TAppContext& context, TWinFrame& frame, int index);

  // Fills the list: the hijack scan.
  void Refresh() override;
  // PageAction::HijackScan: the scan, the page shown, then the notice.
  bool RunAction(PageAction action) override;

  THijackScan& Scan() { return scan_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int) override { ApplyMenuState(); }

  THijackScan scan_;
  THijackListRows hijackRows_;
};

}  // namespace tw
