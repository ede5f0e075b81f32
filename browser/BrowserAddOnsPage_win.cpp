#include "browser/BrowserAddOnsPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_AddOnsRefresh = 200,
  IDM_AddOnsRefreshMenu,
  IDM_AddOnsOpenFolder,
  IDM_AddOnsRemove,
  IDM_AddOnsRemoveMenu,
  IDM_AddOnsSwitch,
  IDM_AddOnsEnableMenu,
  IDM_AddOnsDisableMenu,
};

TListPageLayout AddOnsLayout() {
  TListPageLayout layout;
  layout.columns = {{"Browser", 110}, {"Profile", 90},  {"Name", 160},       {"ID", 120},      {"Version", 70},
                    {"State", 65},    {"Installed", 95}, {"Permissions", 150}, {"Analysis", 220}};
  layout.toolButtons = {
      {IDM_AddOnsRefresh, "Refresh", "Reload the add-ons of every browser.", SIID_FIND, 24},
      {IDM_AddOnsRemove, "Remove Item", "Remove the selected add-on and keep it out.", SIID_DELETE, 31},
      {IDM_AddOnsSwitch, "Enable/Disable",
       "Switch the selected add-on on or off: Firefox's in its profile while Firefox is closed; the other "
       "browsers sign that setting, so their own extensions page opens.",
       SIID_SETTINGS, 31},
  };
  layout.menu = {{IDM_AddOnsRemoveMenu, "&Remove"},   {IDM_AddOnsEnableMenu, "&Enable"},
                 {IDM_AddOnsDisableMenu, "&Disable"}, {0, nullptr},
                 {IDM_AddOnsRefreshMenu, "&Refresh"}, {0, nullptr},
                 {IDM_AddOnsOpenFolder, "&Open Directory"}};
  layout.deleteCommand = IDM_AddOnsRemoveMenu;
  return layout;
}

}  // namespace

size_t TBrowserAddOnRows::RowCount() const {
  return model_.AddOnList.empty() && !model_.Notice.empty() ? 1 : model_.AddOnList.size();
}

std::string TBrowserAddOnRows::Cell(size_t row, int column) const {
  if (row >= model_.AddOnList.size()) return column == 0 ? model_.Notice : std::string();
  const TBrowserAddOnRow& entry = model_.AddOnList[row];
  switch (column) {
    case 0: return entry.Browser;
    case 1: return entry.Profile;
    case 2: return entry.Name;
    case 3: return entry.Id;
    case 4: return entry.Version;
    case 5: return entry.State;
    case 6: return entry.Installed;
    case 7: return entry.Permissions;
    case 8: return entry.Analysis;
    default: return {};
  }
}

TBrowserAddOnsPage::TBrowserAddOnsPage(TAppContext& context, TWinFrame& frame, int index)
    : TProfileListPage(context, frame, index, rows_, AddOnsLayout()), rows_(model_) {
  KeepSelectionIn(model_.Selected);
}

void TBrowserAddOnsPage::ApplyMenuState() {
  // Nothing changes under rows a read is about to replace.
  const bool idle = !Reading();
  EnableToolButton(IDM_AddOnsRefresh, idle);
  EnableMenuItem(IDM_AddOnsRefreshMenu, idle);
  const bool listed =
      idle && model_.Selected >= 0 && static_cast<size_t>(model_.Selected) < model_.AddOnList.size();
  const bool removable = listed && model_.AddOnList[model_.Selected].State != kAddOnUnreadable;
  EnableMenuItem(IDM_AddOnsRemoveMenu, removable);
  EnableToolButton(IDM_AddOnsRemove, removable);
  EnableMenuItem(IDM_AddOnsOpenFolder, listed && !model_.AddOnList[model_.Selected].Folder.empty());
  const bool switchable = idle && model_.CanSwitchSelected();
  const bool enabled = switchable && model_.AddOnList[model_.Selected].State == "Enabled";
  EnableToolButton(IDM_AddOnsSwitch, switchable);
  EnableMenuItem(IDM_AddOnsEnableMenu, switchable && !enabled);
  EnableMenuItem(IDM_AddOnsDisableMenu, enabled);
}

void TBrowserAddOnsPage::ListCommand(int command) {
  // A key or a click that came before the tool bar showed the read.
  if (Reading()) return;
  switch (command) {
    case IDM_AddOnsRefresh:
    case IDM_AddOnsRefreshMenu: Refresh(); return;
    case IDM_AddOnsOpenFolder: model_.OpenFolder(); return;
    case IDM_AddOnsRemove:
    case IDM_AddOnsRemoveMenu:
      model_.RemoveSelected();
      ShowRows();
      ApplyMenuState();
      return;
    case IDM_AddOnsSwitch:
    case IDM_AddOnsEnableMenu:
    case IDM_AddOnsDisableMenu: {
      if (!model_.CanSwitchSelected()) return;
      const bool enable = command == IDM_AddOnsSwitch
                              ? model_.AddOnList[model_.Selected].State != "Enabled"
                              : command == IDM_AddOnsEnableMenu;
      model_.SwitchSelected(enable);
      ShowRows();
      ApplyMenuState();
      return;
    }
    default: return;
  }
}

}  // namespace tw
