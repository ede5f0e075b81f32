#include "systools/FileAssociationsPage_win.h"

#include <shellapi.h>

#include "routines/RegistryJump.h"

namespace tw {

namespace {

enum : int {
  IDM_Reset1 = 200,  // tool button "Restore Default" and menu "Restore Defaults"
  IDM_SetFile1,      // tool button "Custom Set" and menu "Custom Set..."
  IDM_Refresh4,
  IDM_FilePoperty2,
  IDM_FileFolder1,
  IDM_ViewRegKey1,
};

TListPageLayout AssocLayout() {
  TListPageLayout layout;
  layout.columns = {{"File Association", 125}, {"Relative Program", 280}, {"Analysis", 250}};
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_Refresh4, "Refresh", "Reload the file association.", SIID_FIND, 24},
      {IDM_Reset1, "Restore Default", "Restore to default settings.", SIID_DOCASSOC, 130},
      {IDM_SetFile1, "Custom Set", "Set your custom association.", SIID_SETTINGS, 0},
  };
  layout.menu = {{IDM_Reset1, "Restore Defaults"}, {IDM_SetFile1, "Custom Set..."},
               {0, nullptr},                      {IDM_Refresh4, "Refresh"},
               {0, nullptr},                      {IDM_FilePoperty2, "File Property"},
               {IDM_FileFolder1, "Open Directory"}, {IDM_ViewRegKey1, "View Entry"}};
  layout.enterCommand = IDM_FilePoperty2;
  return layout;
}

}  // namespace

std::string TFileSListRows::Cell(size_t row, int column) const {
  const TAssocRow& entry = model_.FileSList[row];
  switch (column) {
    case 0: return entry.Name;
    case 1: return entry.Command;
    case 2: return entry.Analysis;
    default: return {};
  }
}

TFileAssociationsPage::TFileAssociationsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, rows_, AssocLayout()), model_(context), rows_(model_) {
  KeepSelectionIn(model_.Selected);
}

void TFileAssociationsPage::Changed() {
  ShowRows();
  ApplyMenuState();
}

void TFileAssociationsPage::Refresh4Click() {
  model_.Refresh4Click();
  Changed();
}

void TFileAssociationsPage::Reset1Click() {
  model_.Reset1Click();
  Changed();
}

void TFileAssociationsPage::SetFile1Click() {
  model_.SetFile1Click();
  Changed();
}

void TFileAssociationsPage::FilePoperty2Click() { model_.FilePoperty2Click(); }
void TFileAssociationsPage::FileFolder1Click() { model_.FileFolder1Click(); }

void TFileAssociationsPage::ViewRegKey1Click() {
  const std::string key = model_.SelectedKeyName();
  if (!key.empty()) JumpToRegistryKey(key, "");
}

void TFileAssociationsPage::MenuPopup() {
  model_.PMFileAssPopup();
  ApplyMenuState();
}

void TFileAssociationsPage::ApplyMenuState() {
  const TAssocMenuState& menu = model_.Menu;
  EnableMenuItem(IDM_Reset1, menu.RestoreDefaults);
  EnableToolButton(IDM_Reset1, menu.RestoreDefaults);
  EnableMenuItem(IDM_SetFile1, menu.CustomSet);
  EnableToolButton(IDM_SetFile1, menu.CustomSet);
  for (int command : {IDM_FilePoperty2, IDM_FileFolder1, IDM_ViewRegKey1}) EnableMenuItem(command, menu.FileItems);
}

void TFileAssociationsPage::ListCommand(int command) {
  switch (command) {
    case IDM_Reset1: Reset1Click(); return;
    case IDM_SetFile1: SetFile1Click(); return;
    case IDM_Refresh4: Refresh4Click(); return;
    case IDM_FilePoperty2: FilePoperty2Click(); return;
    case IDM_FileFolder1: FileFolder1Click(); return;
    case IDM_ViewRegKey1: ViewRegKey1Click(); return;
    default: return;
  }
}

}  // namespace tw
