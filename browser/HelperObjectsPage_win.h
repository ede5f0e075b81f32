#pragma once
// The browser add-on page: the list IEBHOList, the tool bar "Refresh" and
// "Remove Item", the pop-up menu PMBHO and, below the list, the selected
// add-on's state (RadioButton3 "Enable", RadioButton4 "Disable") and class
// identifier (Label68). It shows THelperObjects' rows and routes each event
// to the handler of that name.
#include <windows.h>

#include "browser/HelperObjects.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class TAddOnRows final : public TListRows {
 public:
  TAddOnRows(THelperObjects& model, const TSignerColumn& signers) : model_(model), signers_(signers) {}
  size_t RowCount() const override { return model_.IEBHOList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return model_.IEBHOList[row].ImageIndex; }
  std::string SignerFile(size_t row) const override { return model_.FileOf(model_.IEBHOList[row]); }
  bool TakeVerdicts(const TSignerColumn& signers) override { return model_.HideSigned(signers); }

 private:
  THelperObjects& model_;
  const TSignerColumn& signers_;
};

class THelperObjectsPage final : public TListPage {
 public:
  THelperObjectsPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { Refresh7Click(); }
  // A close waits for the registration tool of a removal.
  bool Stop() override { return !model_.Busy(); }
  // The list is filled before its window exists: the captions follow here.
  void Shown() override {
    ShowModel();
    TListPage::Shown();
  }
  void Refresh7Click();
  void Enable1Click();
  void RadioButton3Click();
  void RadioButton4Click();
  void Remove1Click();
  void FilePoperty4Click() { model_.FilePoperty4Click(); }
  void OpenFolder3Click() { model_.OpenFolder3Click(); }

  THelperObjects& Model() { return model_; }
  HWND RadioButton3() const { return radioButton3_; }
  HWND RadioButton4() const { return radioButton4_; }
  HWND Label68() const { return label68_; }

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;
  void SelectionChanged(int row) override;
  // The rows, the column captions with their count, and the menu's state.
  void ShowModel();
  void SetMenuText(int command, const std::string& text);

  THelperObjects model_;
  TAddOnRows addOnRows_;
  HWND stateLabel_ = nullptr;
  HWND radioButton3_ = nullptr;
  HWND radioButton4_ = nullptr;
  HWND classIdLabel_ = nullptr;
  HWND label68_ = nullptr;
};

}  // namespace tw
