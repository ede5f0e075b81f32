#pragma once
// The "Browser Add-ons" page: the list of every browser profile's
// extensions (TBrowserAddOns) with the tool bar "Refresh" / "Remove Item"
// and the menu "Remove" / "Refresh" / "Open Directory". With no browser to list it shows one line
// that says so.
#include <windows.h>

#include "browser/BrowserAddOns.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class TBrowserAddOnRows final : public TListRows {
 public:
  explicit TBrowserAddOnRows(TBrowserAddOns& model) : model_(model) {}
  size_t RowCount() const override;
  std::string Cell(size_t row, int column) const override;
  int Image(size_t) const override { return kAddOnImage; }

  static constexpr int kAddOnImage = 37;

 private:
  TBrowserAddOns& model_;
};

class TBrowserAddOnsPage final : public TListPage {
 public:
  TBrowserAddOnsPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;
  TPageText Text() override { return model_.Text(); }
  TBrowserAddOns& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;

  TBrowserAddOns model_;
  TBrowserAddOnRows rows_;
};

}  // namespace tw
