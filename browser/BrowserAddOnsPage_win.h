#pragma once
// The "Browser Add-ons" page: the list of every browser profile's
// extensions (TBrowserAddOns) with the tool bar "Refresh" / "Remove Item" /
// "Enable/Disable" and the menu "Remove" / "Enable" / "Disable" / "Refresh"
// / "Open Directory". With no browser to list it shows one line that says
// so. The profiles are read on a worker (TBackgroundRead): the list keeps
// what it showed, or says it is reading, with Refresh and the changes
// disabled until the worker's message brings the new rows.
#include <windows.h>

#include "browser/BrowserAddOns.h"
#include "browser/ProfileListPage_win.h"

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

class TBrowserAddOnsPage final : public TProfileListPage<TBrowserAddOns> {
 public:
  TBrowserAddOnsPage(TAppContext& context, TWinFrame& frame, int index);

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;

  TBrowserAddOnRows rows_;
};

}  // namespace tw
