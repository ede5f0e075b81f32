#pragma once
// The "Browser Start Pages" page: every browser profile's home, start and
// new-tab pages and search engine (TBrowserStartPages) with the tool bar
// "Refresh" / "Repair" and the menu "Repair" / "Refresh". With no browser
// to list it shows one line that says so. The profiles are read on a
// worker, as the Browser Add-ons page reads them.
#include <windows.h>

#include <atomic>

#include "browser/BrowserStartPages.h"
#include "pagekit/BackgroundRead.h"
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
  ~TBrowserStartPagesPage() override;

  // Starts the worker's read (another after it when one runs).
  void Refresh() override;
  void Shown() override;
  // Waits for a read that runs.
  TPageText Text() override;
  TBrowserStartPages& Model() { return model_; }
  bool Reading() const { return read_.Busy(); }

 private:
  void CreateControls() override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int) override { ApplyMenuState(); }
  void TakeRead(std::optional<TBrowserStartPages::TListing> listing);

  // Where the worker posts that its rows wait; declared before read_.
  std::atomic<HWND> notify_{nullptr};
  TBrowserStartPages model_;
  TBrowserStartRows rows_;
  TBackgroundRead<TBrowserStartPages::TListing> read_;
};

}  // namespace tw
