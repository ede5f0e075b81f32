#pragma once
// The Process Manager page (page 1): the process list ProList over the
// module list ModuleList of the selected process, the tool bar "Refresh",
// "Kill Process", and the pop-up menu PMProcess. It shows TProcessManager's
// rows with the verdict's marker beside the analysis (red for a virus or
// spyware) and routes every event to the handler of that name; the module
// list follows the selection, by mouse or keyboard.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "proctools/ProcessManager.h"

namespace tw {

class TProcessListRows final : public TListRows {
 public:
  TProcessListRows(TProcessManager& manager, const TSignerColumn& signers) : manager_(manager), signers_(signers) {}
  size_t RowCount() const override { return manager_.ProList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override;
  int SubItemImage(size_t row, int column) const override;
  std::string SignerFile(size_t row) const override { return manager_.ProList[row].File; }
  bool TakeVerdicts(const TSignerColumn&) override { return manager_.TakeVerdicts(); }

 private:
  TProcessManager& manager_;
  const TSignerColumn& signers_;
};

class TModuleListRows final : public TListRows {
 public:
  TModuleListRows(TProcessManager& manager, const TSignerColumn& signers) : manager_(manager), signers_(signers) {}
  size_t RowCount() const override { return manager_.ModuleList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override;
  int SubItemImage(size_t row, int column) const override;
  std::string SignerFile(size_t row) const override { return manager_.ModuleList[row].File; }

 private:
  TProcessManager& manager_;
  const TSignerColumn& signers_;
};

class TProcessManagerPage final : public TListPage {
 public:
  TProcessManagerPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;
  // "Process Online Search" and F3.
  bool RunAction(PageAction action) override;

  void erminate1Click();
  void DeleteFile2Click();
  void FilePoperty1Click();
  void OpenFolder2Click();
  void Dictionary1Click();

  TProcessManager& Manager() { return manager_; }
  HWND ProList() const { return List(); }
  HWND ModuleList() const { return moduleList_; }
  HMENU PMProcess() const { return Menu(); }
  // The module list as text, for tests: every module's file verified first.
  TPageText ModuleText();

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  LRESULT Notify(NMHDR& header) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;
  void SelectionChanged(int row) override;
  int ModelSelection() const override { return manager_.Selected; }
  std::vector<std::string> MoreSignerFiles() const override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The module list shows the logic's module rows again.
  void ShowModules();
  // After an operation: both lists again, the menu's state, and "Done" when
  // it was done.
  void Changed(bool done);

  TProcessManager manager_;
  TProcessListRows processRows_;
  TModuleListRows moduleRows_;
  HWND moduleList_ = nullptr;
  std::string cellText_;
};

}  // namespace tw
