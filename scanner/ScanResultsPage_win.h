#pragma once
// The results page (page 11): the findings list ScanList with its select-all
// box CheckBox9, the tool bar "Remove Now", "Save Report", "Add To Ignore
// List", and the pop-up menu PMRemove. It shows TScanResults' rows and routes
// every event to the handler of that name.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "scanner/ScanResults.h"

namespace tw {

// ScanList as the list shows it.
class TScanListRows final : public TListRows {
 public:
  explicit TScanListRows(TScanList& list) : list_(list) {}
  size_t RowCount() const override { return list_.Rows.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return list_.Rows[row].ImageIndex; }
  bool Checked(size_t row) const override { return list_.Rows[row].Checked; }
  void SetChecked(size_t row, bool checked) override { list_.Rows[row].Checked = checked; }

 private:
  TScanList& list_;
};

class TScanResultsPage final : public TListPage {
 public:
  TScanResultsPage(TAppContext& context, TWinFrame& frame, int index);

  // "Scan Report": the findings, or a message when there are none.
  void Enter() override;

  // Handlers of the page's widgets.
  void ToolButton5Click();  // "Remove Now"
  void RemoveNow2Click() { ToolButton5Click(); }
  void ToolButton6Click();  // "Save Report"
  void SaveReport2Click() { ToolButton6Click(); }
  void ToolButton36Click();  // "Add To Ignore List"
  void AddtoIgnoreList1Click() { ToolButton36Click(); }
  void SelectAll3Click();
  void DeselectAll2Click();
  void CheckBox9Click();

  TScanResults& Results() { return results_; }
  HWND ScanList() const { return List(); }
  HWND CheckBox9() const { return checkBox9_; }
  HMENU PMRemove() const { return Menu(); }

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  LRESULT Notify(NMHDR& header) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;
  void PlaceCheckBox();

  TScanListRows scanRows_;
  TScanResults results_;
  HWND checkBox9_ = nullptr;
};

}  // namespace tw
