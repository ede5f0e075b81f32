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
    : TProfileListPage(context, frame, index, rows_, StartLayout()), rows_(model_) {
  KeepSelectionIn(model_.Selected);
}

void TBrowserStartPagesPage::ApplyMenuState() {
  const bool idle = !Reading();
  EnableToolButton(IDM_StartRefresh, idle);
  EnableMenuItem(IDM_StartRefreshMenu, idle);
  const bool repairable = idle && model_.CanRepairSelected();
  EnableMenuItem(IDM_StartRepairMenu, repairable);
  EnableToolButton(IDM_StartRepair, repairable);
}

void TBrowserStartPagesPage::ListCommand(int command) {
  if (Reading()) return;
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
