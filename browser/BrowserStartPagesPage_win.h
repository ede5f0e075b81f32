#pragma once
// The "Browser Start Pages" page: every browser profile's home, start and
// new-tab pages and search engine (TBrowserStartPages) with the tool bar
// "Refresh" / "Repair" and the menu "Repair" / "Refresh". With no browser
// to list it shows one line that says so. The profiles are read on a
// worker, as the Browser Add-ons page reads them.
#include <windows.h>

#include "browser/BrowserStartPages.h"
#include "browser/ProfileListPage_win.h"

namespace tw {

class TBrowserStartRows final : public TListRows {
 public:
  explicit TBrowserStartRows(TBrowserStartPages& model) : model_(model) {}
  size_t RowCount() const override;
  std::string Cell(size_t row, int column) const override;
  int Image(size_t) const override { return kStartImage; }

  static constexpr int kStartImage = 31;

 private:
  TBrowserStartPages& model_;
};

class TBrowserStartPagesPage final : public TProfileListPage<TBrowserStartPages> {
 public:
  TBrowserStartPagesPage(TAppContext& context, TWinFrame& frame, int index);

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;

  TBrowserStartRows rows_;
};

}  // namespace tw
