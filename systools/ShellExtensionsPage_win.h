#pragma once
// The shell extensions page: the list ShellList, the tool bar "Refresh" and
// "Remove". It shows TShellExtensions' rows and routes each event to the
// handler of that name.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "systools/ShellExtensions.h"

namespace tw {

class TShellListRows final : public TListRows {
 public:
  TShellListRows(TShellExtensions& model, const TSignerColumn& signers) : model_(model), signers_(signers) {}
  size_t RowCount() const override { return model_.ShellList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return model_.ShellList[row].ImageIndex; }
  std::string SignerFile(size_t row) const override { return model_.FileOf(model_.ShellList[row]); }
  bool TakeVerdicts(const TSignerColumn& signers) override { return model_.HideSigned(signers); }

 private:
  TShellExtensions& model_;
  const TSignerColumn& signers_;
};

class TShellExtensionsPage final : public TListPage {
 public:
  TShellExtensionsPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { ToolButton32Click(); }
  void ToolButton32Click();
  void ToolButton33Click();

  TShellExtensions& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int row) override;
  void ColumnClick(int column) override { model_.ColumnClick(column, signers_); }

  TShellExtensions model_;
  TShellListRows shellRows_;
};

}  // namespace tw
