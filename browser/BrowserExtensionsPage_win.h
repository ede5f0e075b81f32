#pragma once
// The browser extensions page: the list IEExList with its check boxes, the
// tool bar "Refresh" and "Remove Item", and the pop-up menu PMIEEx. It shows
// TBrowserExtensions' rows, with the icon of each row's file type, and
// routes each event to the handler of that name.
#include <windows.h>

#include "browser/BrowserExtensions.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class TExtensionRows final : public TListRows {
 public:
  TExtensionRows(TBrowserExtensions& model, TWinFrame& frame, const TSignerColumn& signers)
      : model_(model), frame_(frame), signers_(signers) {}
  size_t RowCount() const override { return model_.IEExList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override;
  bool Checked(size_t row) const override { return model_.IEExList[row].Checked; }
  void SetChecked(size_t row, bool checked) override { model_.IEExList[row].Checked = checked; }
  std::string SignerFile(size_t row) const override { return model_.FileOf(model_.IEExList[row]); }
  bool TakeVerdicts(const TSignerColumn& signers) override { return model_.HideSigned(signers); }

 private:
  TBrowserExtensions& model_;
  TWinFrame& frame_;
  const TSignerColumn& signers_;
};

class TBrowserExtensionsPage final : public TListPage {
 public:
  TBrowserExtensionsPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { Refresh6Click(); }
  // A close waits for the registration tool of a removal.
  bool Stop() override { return !model_.Busy(); }
  void Refresh6Click();
  void SelectAll1Click();
  void UnSelectAll1Click();
  void DeleteItems1Click();
  void FilePoperty3Click() { model_.FilePoperty3Click(); }
  void F1Click() { model_.F1Click(); }

  TBrowserExtensions& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void ColumnClick(int column) override;
  void SelectionChanged(int row) override;
  void ShowModel();

  TBrowserExtensions model_;
  TExtensionRows extensionRows_;
};

}  // namespace tw
