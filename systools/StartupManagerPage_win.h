#pragma once
// The Startup page (page 0): the list StartupList with a check box per row,
// the tool bar "Save", "Refresh", "Delete Item", "Add Program", "Uninstall
// Software", "Online Search", and the pop-up menu PMStartup. It shows
// TStartupManager's rows and routes every event to the handler of that name;
// "Setup..." and "Delete Item..." open the item dialog TForm2 on the row.
#include <windows.h>

#include <memory>

#include "pagekit/ListPage_win.h"
#include "systools/StartupManager.h"
#include "systools/StartupSetupDialog_win.h"

namespace tw {

class TStartupListRows final : public TListRows {
 public:
  TStartupListRows(TStartupManager& manager, TWinFrame& frame, const TSignerColumn& signers)
      : manager_(manager), frame_(frame), signers_(signers) {}
  size_t RowCount() const override { return manager_.StartupList.size(); }
  std::string Cell(size_t row, int column) const override;
  // The icon of the entry's file type; the verdict's marker beside the analysis.
  int Image(size_t row) const override;
  int SubItemImage(size_t row, int column) const override;
  bool Checked(size_t row) const override { return manager_.StartupList[row].Checked; }
  void SetChecked(size_t row, bool checked) override { manager_.StartupList[row].Checked = checked; }
  std::string SignerFile(size_t row) const override { return manager_.FileOf(manager_.StartupList[row]); }
  bool TakeVerdicts(const TSignerColumn& signers) override { return manager_.HideSigned(signers); }

 private:
  TStartupManager& manager_;
  TWinFrame& frame_;
  const TSignerColumn& signers_;
};

class TStartupManagerPage final : public TListPage {
 public:
  TStartupManagerPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;

  void ToolButton4Click();
  void ToolButton11Click();
  void ToolButton30Click();
  void ToolButton37Click();
  void Setup1Click();
  void DisableItem1Click();
  void DeleteFile1Click();
  void OpenFolder1Click();
  void Property1Click();

  TStartupManager& Manager() { return manager_; }
  // The item dialog, made on its first opening and reused.
  TForm2& Form2();
  HWND StartupList() const { return List(); }
  HMENU PMStartup() const { return Menu(); }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;

  void OpenForm2(TForm2::Mode mode);

  TStartupManager manager_;
  TStartupListRows startupRows_;
  std::unique_ptr<TForm2> form2_;
};

}  // namespace tw
