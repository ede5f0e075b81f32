#pragma once
// The file associations page: the list FileSList, the tool bar "Refresh",
// "Restore Default", "Custom Set" and the pop-up menu PMFileAss. It shows
// TFileAssociations' rows and routes each event to the handler of that name.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "systools/FileAssociations.h"

namespace tw {

class TFileSListRows final : public TListRows {
 public:
  explicit TFileSListRows(TFileAssociations& model) : model_(model) {}
  size_t RowCount() const override { return model_.FileSList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override { return model_.FileSList[row].Marker; }

 private:
  TFileAssociations& model_;
};

class TFileAssociationsPage final : public TListPage {
 public:
  TFileAssociationsPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { Refresh4Click(); }

  void Refresh4Click();
  void Reset1Click();
  void SetFile1Click();
  void FilePoperty2Click();
  void FileFolder1Click();
  void ViewRegKey1Click();

  TFileAssociations& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void Changed();

  TFileAssociations model_;
  TFileSListRows rows_;
};

}  // namespace tw
