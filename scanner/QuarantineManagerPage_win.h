#pragma once
// The Quarantine Manager page (page 18): the list QuaList, the tool bar
// "Restore File" and "Delete File", and the pop-up menu PMQua. It shows
// TQuarantineManager's rows and routes every event to the handler of that name.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "scanner/QuarantineManager.h"

namespace tw {

class TQuaListRows final : public TListRows {
 public:
  explicit TQuaListRows(TQuarantineManager& manager) : manager_(manager) {}
  size_t RowCount() const override { return manager_.QuaList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return manager_.QuaList[row].ImageIndex; }
  bool Checked(size_t row) const override { return manager_.QuaList[row].Checked; }
  void SetChecked(size_t row, bool checked) override { manager_.QuaList[row].Checked = checked; }

 private:
  TQuarantineManager& manager_;
};

class TQuarantineManagerPage final : public TListPage {
 public:
  TQuarantineManagerPage(TAppContext& context, TWinFrame& frame, int index);

  // Navigation item "Quarantine Manager": the register is read again on every entry.
  void Enter() override;
  void Refresh() override;

  void RestoreFile1Click();
  void DeleteFile3Click();
  void ViewProperty1Click();
  void SeleceAll1Click();
  void DeselectAll1Click();

  TQuarantineManager& Manager() { return manager_; }
  HWND QuaList() const { return List(); }
  HMENU PMQua() const { return Menu(); }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  // A click changes nothing until the menu opens.
  void ListClick() override {}

  TQuarantineManager manager_;
  TQuaListRows quaRows_;
};

}  // namespace tw
