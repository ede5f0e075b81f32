#pragma once
// The "Browser Add-ons" page: the list of every browser profile's
// extensions (TBrowserAddOns) with the tool bar "Refresh" / "Remove Item" /
// "Enable/Disable" and the menu "Remove" / "Enable" / "Disable" / "Refresh"
// / "Open Directory". With no browser to list it shows one line that says
// so. The profiles are read on a worker (TBackgroundRead): the list keeps
// what it showed, or says it is reading, with Refresh and the changes
// disabled until the worker's message brings the new rows.
#include <windows.h>

#include <atomic>

#include "browser/BrowserAddOns.h"
#include "pagekit/BackgroundRead.h"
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
  ~TBrowserAddOnsPage() override;

  // Starts the worker's read (another after it when one runs).
  void Refresh() override;
  void Shown() override;
  // Waits for a read that runs.
  TPageText Text() override;
  TBrowserAddOns& Model() { return model_; }
  bool Reading() const { return read_.Busy(); }

 private:
  void CreateControls() override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  // The tool bar follows the highlight.
  void SelectionChanged(int) override { ApplyMenuState(); }
  // Takes a read that has ended into the rows, and shows them.
  void TakeRead(std::optional<TBrowserAddOns::TListing> listing);

  // Where the worker posts that its rows wait; null until the page has a
  // window. Declared before read_, whose worker reads it.
  std::atomic<HWND> notify_{nullptr};
  TBrowserAddOns model_;
  TBrowserAddOnRows rows_;
  TBackgroundRead<TBrowserAddOns::TListing> read_;
};

}  // namespace tw
