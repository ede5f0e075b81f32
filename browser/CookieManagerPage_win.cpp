#include "browser/CookieManagerPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_ToolButton25 = 200,  // "Refresh"
  IDM_ToolButton26,        // "Remove Item"
  IDM_SelectAll2,
  IDM_UnSelectAll2,
  IDM_Delete1,
  IDM_Refresh8,
  IDM_OpenFolder4,
};

TListPageLayout CookieLayout() {
  TListPageLayout layout;
  layout.columns = {{"Address", 125}, {"Hits", 38}, {"Modified", 122}, {"Expires", 122}, {"Full Address", 220}};
  layout.checkBoxes = true;
  layout.toolButtons = {
      {IDM_ToolButton25, "Refresh", "Reload IE Cookies", SIID_FIND, 24},
      {IDM_ToolButton26, "Remove Item", "Remove the selected items.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_SelectAll2, "&Select All"}, {IDM_UnSelectAll2, "&Deselect All"}, {IDM_Delete1, "Delete Items"},
                 {0, nullptr},                    {IDM_Refresh8, "&Refresh"},           {0, nullptr},
                 {IDM_OpenFolder4, "&Open Directory"}};
  layout.deleteCommand = IDM_Delete1;
  layout.selectAllCommand = IDM_SelectAll2;
  return layout;
}

}  // namespace

std::string TCookieListRows::Cell(size_t row, int column) const {
  const TCookieRow& entry = model_.CookieList[row];
  switch (column) {
    case 0: return entry.Address;
    case 1: return entry.Hits;
    case 2: return entry.Modified;
    case 3: return entry.Expires;
    case 4: return entry.FullAddress;
    default: return {};
  }
}

TCookieManagerPage::TCookieManagerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, cookieRows_, CookieLayout()), model_(context), cookieRows_(model_) {
  KeepSelectionIn(model_.Selected);
}

void TCookieManagerPage::Refresh() {
  model_.ListCookies();
  if (!Built()) return;
  ShowRows();
  ApplyMenuState();
}

void TCookieManagerPage::ApplyMenuState() {
  const bool any = model_.ListWideItemsEnabled();
  EnableMenuItem(IDM_SelectAll2, any);
  EnableMenuItem(IDM_UnSelectAll2, any);
  EnableMenuItem(IDM_Delete1, any);
  EnableMenuItem(IDM_OpenFolder4, model_.Selected >= 0);
}

void TCookieManagerPage::ColumnClick(int column) {
  model_.ColumnClick(column);
  ShowRows();
}

void TCookieManagerPage::ListCommand(int command) {
  switch (command) {
    case IDM_ToolButton25:
    case IDM_Refresh8: Refresh(); return;
    case IDM_ToolButton26:
    case IDM_Delete1:
      model_.DeleteChecked();
      ShowRows();
      ApplyMenuState();
      return;
    case IDM_SelectAll2:
    case IDM_UnSelectAll2:
      model_.CheckAll(command == IDM_SelectAll2);
      ShowRows();
      return;
    case IDM_OpenFolder4: model_.OpenFolder(); return;
    default: return;
  }
}

}  // namespace tw
