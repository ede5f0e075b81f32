#pragma once
// The "Browser Start Pages" page: every browser profile's home, start and
// new-tab pages and search engine (TBrowserStartPages) with the tool bar
// "Refresh" / "Repair" and the menu "Repair" / "Refresh". With no browser
// to list it shows one line that says so.
#include <windows.h>

#include "browser/BrowserStartPages.h"
#include "pagekit/ListPage_win.h"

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

class TBrowserStartPagesPage final : public TListPage {
 public:
  TBrowserStartPagesPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;
  TPageText Text() override { return model_.Text(); }
  TBrowserStartPages& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int) override { ApplyMenuState(); }

  TBrowserStartPages model_;
  TBrowserStartRows rows_;
};

}  // namespace tw
