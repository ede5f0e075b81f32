#pragma once
// The installed software page: the list SoftList, the tool bar "Refresh",
// "Uninstall", "Remove Entry" and the pop-up menu PMSoft. It shows
// TInstalledSoftware's rows and routes each event to the handler of that
// name. It also hosts the file sweeper, which the navigation bar and the
// home page ask for through the page table.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "systools/InstalledSoftware.h"

namespace tw {

class TSoftListRows final : public TListRows {
 public:
  explicit TSoftListRows(TInstalledSoftware& model) : model_(model) {}
  size_t RowCount() const override { return model_.SoftList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return model_.SoftList[row].ImageIndex; }

 private:
  TInstalledSoftware& model_;
};

class TInstalledSoftwarePage final : public TListPage {
 public:
  TInstalledSoftwarePage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { Refresh5Click(); }
  // The list is built after the first fill: the total goes into its caption then.
  void Shown() override { ShowModel(); }
  bool RunAction(PageAction action) override;

  void Refresh5Click();
  void Uninstall1Click();
  void Logon1Click();
  void OpenFolder6Click();
  void ViewRegKey3Click();

  TInstalledSoftware& Model() { return model_; }
  // True while an uninstaller runs and the page waits for it.
  bool Waiting() const { return waiting_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;
  void ShowModel();

  TInstalledSoftware model_;
  TSoftListRows softRows_;
  bool waiting_ = false;
};

}  // namespace tw
