#pragma once
// The "Cookie Manager" page: the list CookieList with check boxes, the tool
// bar "Refresh" / "Remove Item" and the menu PMCookie. It shows
// TCookieManager's rows.
#include <windows.h>

#include "browser/CookieManager.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class TCookieListRows final : public TListRows {
 public:
  explicit TCookieListRows(TCookieManager& model) : model_(model) {}
  size_t RowCount() const override { return model_.CookieList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t) const override { return kCookieImage; }
  bool Checked(size_t row) const override { return model_.CookieList[row].Checked; }
  void SetChecked(size_t row, bool checked) override { model_.CookieList[row].Checked = checked; }

 private:
  TCookieManager& model_;
};

class TCookieManagerPage final : public TListPage {
 public:
  TCookieManagerPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;
  TPageText Text() override { return model_.Text(); }
  TCookieManager& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void ColumnClick(int column) override;

  TCookieManager model_;
  TCookieListRows cookieRows_;
};

}  // namespace tw
