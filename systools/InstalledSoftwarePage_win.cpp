#include "systools/InstalledSoftwarePage_win.h"

#include <shellapi.h>

#include "common/Busy.h"
#include "common/Text.h"
#include "routines/RegistryJump.h"
#include "systools/FileSweeper.h"

namespace tw {

namespace {

enum : int {
  IDM_Uninstall1 = 200,  // tool button and menu "Uninstall"
  IDM_Logon1,            // tool button and menu "Remove Entry"
  IDM_Refresh5,          // tool button and menu "Refresh"
  IDM_OpenFolder6,
  IDM_ViewRegKey3,
};

TListPageLayout SoftLayout() {
  TListPageLayout layout;
  // The key and the command stay hidden: the handlers read them.
  layout.columns = {{kSoftwareColumn, 250}, {"Help Info", 325},   {"Version", 75},
                  {"View", 60},           {"RegistryKey", 0},    {"Uninstall Command", 0}};
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_Refresh5, "Refresh", "Reload software list.", SIID_FIND, 24},
      {IDM_Uninstall1, "Uninstall", "Uninstall a program from you computer.", SIID_SOFTWARE, 65},
      {IDM_Logon1, "Remove Entry", "Remove the installation entry.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_Uninstall1, "Uninstall"}, {IDM_Logon1, "Remove Entry"},     {0, nullptr},
               {IDM_Refresh5, "Refresh"},     {0, nullptr},                      {IDM_OpenFolder6, "Open Directory"},
               {IDM_ViewRegKey3, "View Entry"}};
  layout.deleteCommand = IDM_Logon1;
  layout.enterCommand = IDM_Uninstall1;
  return layout;
}

}  // namespace

std::string TSoftListRows::Cell(size_t row, int column) const {
  const TSoftRow& entry = model_.SoftList[row];
  switch (column) {
    case 0: return entry.DisplayName;
    case 1: return entry.HelpInfo;
    case 2: return entry.Version;
    case 3: return entry.View;
    case 4: return ShownName(entry.RegistryKey);
    case 5: return entry.UninstallCommand;
    default: return {};
  }
}

TInstalledSoftwarePage::TInstalledSoftwarePage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, softRows_, SoftLayout()), model_(context), softRows_(model_) {
  KeepSelectionIn(model_.Selected);
}

void TInstalledSoftwarePage::ShowModel() {
  ShowRows();
  ApplyMenuState();
  if (!List()) return;
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = const_cast<char*>(model_.ColumnCaption.c_str());
  SendMessageA(List(), LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

void TInstalledSoftwarePage::Refresh5Click() {
  model_.Refresh5Click();
  ShowModel();
}

void TInstalledSoftwarePage::Uninstall1Click() {
  if (waiting_ || model_.Selected < 0) return;
  // The wait goes on serving messages, so the window paints and answers the
  // uninstaller's broadcasts; the page itself takes no clicks meanwhile and
  // the status bar says what it waits for.
  const std::string name = model_.SoftList[static_cast<size_t>(model_.Selected)].DisplayName;
  {
    TBusy busy(waiting_);
    TWaiting waiting(*this, "Waiting for the uninstaller of " + name + " to end...");
    model_.Uninstall1Click();
  }
  frame_.SetHint("Done");
  ShowModel();
}

void TInstalledSoftwarePage::Logon1Click() {
  model_.Logon1Click();
  ShowModel();
}

void TInstalledSoftwarePage::OpenFolder6Click() { model_.OpenFolder6Click(); }

void TInstalledSoftwarePage::ViewRegKey3Click() {
  if (model_.Selected < 0) return;
  JumpToRegistryKey(model_.SoftList[static_cast<size_t>(model_.Selected)].RegistryKey, "DisplayName");
}

void TInstalledSoftwarePage::MenuPopup() {
  model_.PMSoftPopup();
  ApplyMenuState();
}

void TInstalledSoftwarePage::ApplyMenuState() {
  const bool enabled = model_.Menu.RowActions;
  for (int command : {IDM_Uninstall1, IDM_Logon1, IDM_OpenFolder6, IDM_ViewRegKey3}) EnableMenuItem(command, enabled);
  EnableToolButton(IDM_Uninstall1, enabled);
  EnableToolButton(IDM_Logon1, enabled);
}

void TInstalledSoftwarePage::ColumnClick(int column) {
  model_.SoftListColumnClick(column);
  ShowRows();
}

void TInstalledSoftwarePage::ListCommand(int command) {
  if (waiting_) return;
  switch (command) {
    case IDM_Uninstall1: Uninstall1Click(); return;
    case IDM_Logon1: Logon1Click(); return;
    case IDM_Refresh5: Refresh5Click(); return;
    case IDM_OpenFolder6: OpenFolder6Click(); return;
    case IDM_ViewRegKey3: ViewRegKey3Click(); return;
    default: return;
  }
}

bool TInstalledSoftwarePage::RunAction(PageAction action) {
  if (action != PageAction::FileSweeper) return false;
  RzGroup2Items6Click(context_);
  return true;
}

}  // namespace tw
