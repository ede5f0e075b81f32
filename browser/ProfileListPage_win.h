#pragma once
// A browser page whose rows come from every profile's files, read on a
// worker (TBackgroundRead): a Refresh starts the read and the rows shown
// stay until its listing comes (an empty list says "Reading browser
// profiles..."), the worker posts the page a message and the page takes the
// listing into its model; a read that ended before the page had a window is
// taken when it is shown, and Text (the console, the tests) waits for it.
// `TModel` has Notice, Take(TListing), Text() and a static
// ReadListing(TAppContext&) that reads over the platform only.
#include <atomic>
#include <optional>

#include "browser/BrowserProfiles.h"
#include "pagekit/BackgroundRead.h"
#include "pagekit/ListPage_win.h"

namespace tw {

template <class TModel>
class TProfileListPage : public TListPage {
 public:
  ~TProfileListPage() override { notify_.store(nullptr); }

  // Starts the worker's read (another after it when one runs).
  void Refresh() override {
    model_.Notice = kReadingProfiles;
    read_.Start([&context = context_] { return TModel::ReadListing(context); });
    frame_.SetHint(kReadingProfiles);
    if (!Built()) return;
    ShowRows();
    ApplyMenuState();
  }
  void Shown() override {
    TakeRead(read_.Take());
    ShowRows();
  }
  // Waits for a read that runs.
  TPageText Text() override {
    TakeRead(read_.Wait());
    return model_.Text();
  }
  TModel& Model() { return model_; }
  bool Reading() const { return read_.Busy(); }

 protected:
  // `rows` is the derived page's, made over Model().
  TProfileListPage(TAppContext& context, TWinFrame& frame, int index, TListRows& rows, TListPageLayout layout)
      : TListPage(context, frame, index, rows, std::move(layout)), model_(context), read_([this] {
          // On the worker: only the message, which a gone window drops.
          if (HWND window = notify_.load()) PostMessageA(window, kProfilesRead, 0, 0);
        }) {}

  void CreateControls() override {
    TListPage::CreateControls();
    notify_.store(hwnd_);
  }
  bool Message(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message != kProfilesRead) return false;
    TakeRead(read_.Take());
    result = 0;
    return true;
  }
  // The tool bar follows the highlight.
  void SelectionChanged(int) override { ApplyMenuState(); }

 private:
  // The worker's message: the profiles are read.
  static constexpr UINT kProfilesRead = WM_APP + 43;

  void TakeRead(std::optional<typename TModel::TListing> listing) {
    if (!listing) return;
    model_.Take(std::move(*listing));
    frame_.SetHint("Done");
    if (!Built()) return;
    ShowRows();
    ApplyMenuState();
  }

  // Where the worker posts that its rows wait; null until the page has a
  // window. Declared before read_, whose worker reads it.
  std::atomic<HWND> notify_{nullptr};

 protected:
  TModel model_;

 private:
  TBackgroundRead<typename TModel::TListing> read_;
};

}  // namespace tw
