#include "browser/BrowserStartPagesPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_StartRefresh = 200,
  IDM_StartRefreshMenu,
  IDM_StartRepair,
  IDM_StartRepairMenu,
};

// The worker's message: the profiles are read.
constexpr UINT kStartPagesRead = WM_APP + 44;

TListPageLayout StartLayout() {
  TListPageLayout layout;
  // Narrow enough that the analysis shows without scrolling at 100 %.
  layout.columns = {{"Browser", 110}, {"Profile", 80}, {"Setting", 95},
                    {"Value", 180},   {"Source", 90},  {"Analysis", 145}};
  layout.toolButtons = {
      {IDM_StartRefresh, "Refresh", "Read the start pages and search engines of every browser again.", SIID_FIND, 24},
      {IDM_StartRepair, "Repair", "Undo the selected setting the way its browser allows.", SIID_SETTINGS, 31},
  };
  layout.menu = {{IDM_StartRepairMenu, "&Repair"}, {0, nullptr}, {IDM_StartRefreshMenu, "&Refresh"}};
  return layout;
}

}  // namespace

size_t TBrowserStartRows::RowCount() const {
  return model_.SettingList.empty() && !model_.Notice.empty() ? 1 : model_.SettingList.size();
}

std::string TBrowserStartRows::Cell(size_t row, int column) const {
  if (row >= model_.SettingList.size()) return column == 0 ? model_.Notice : std::string();
  const TStartPageRow& entry = model_.SettingList[row];
  switch (column) {
    case 0: return entry.Browser;
    case 1: return entry.Profile;
    case 2: return entry.Setting;
    case 3: return entry.Value;
    case 4: return entry.Source;
    case 5: return entry.Analysis;
    default: return {};
  }
}

TBrowserStartPagesPage::TBrowserStartPagesPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, rows_, StartLayout()),
      model_(context),
      rows_(model_),
      read_([this] {
        // On the worker: only the message, which a gone window drops.
        if (HWND window = notify_.load()) PostMessageA(window, kStartPagesRead, 0, 0);
      }) {
  KeepSelectionIn(model_.Selected);
}

TBrowserStartPagesPage::~TBrowserStartPagesPage() { notify_.store(nullptr); }

void TBrowserStartPagesPage::CreateControls() {
  TListPage::CreateControls();
  notify_.store(hwnd_);
}

void TBrowserStartPagesPage::Refresh() {
  model_.Notice = kReadingProfiles;
  read_.Start([&context = context_] { return TBrowserStartPages::ReadListing(context); });
  frame_.SetHint(kReadingProfiles);
  if (!Built()) return;
  ShowRows();
  ApplyMenuState();
}

void TBrowserStartPagesPage::TakeRead(std::optional<TBrowserStartPages::TListing> listing) {
  if (!listing) return;
  model_.Take(std::move(*listing));
  frame_.SetHint("Done");
  if (!Built()) return;
  ShowRows();
  ApplyMenuState();
}

void TBrowserStartPagesPage::Shown() {
  TakeRead(read_.Take());
  ShowRows();
}

TPageText TBrowserStartPagesPage::Text() {
  TakeRead(read_.Wait());
  return model_.Text();
}

bool TBrowserStartPagesPage::Message(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != kStartPagesRead) return false;
  TakeRead(read_.Take());
  result = 0;
  return true;
}

void TBrowserStartPagesPage::ApplyMenuState() {
  const bool idle = !read_.Busy();
  EnableToolButton(IDM_StartRefresh, idle);
  EnableMenuItem(IDM_StartRefreshMenu, idle);
  const bool repairable = idle && model_.CanRepairSelected();
  EnableMenuItem(IDM_StartRepairMenu, repairable);
  EnableToolButton(IDM_StartRepair, repairable);
}

void TBrowserStartPagesPage::ListCommand(int command) {
  if (read_.Busy()) return;
  switch (command) {
    case IDM_StartRefresh:
    case IDM_StartRefreshMenu: Refresh(); return;
    case IDM_StartRepair:
    case IDM_StartRepairMenu:
      model_.RepairSelected();
      ShowRows();
      ApplyMenuState();
      return;
    default: return;
  }
}

}  // namespace tw
