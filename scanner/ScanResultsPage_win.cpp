#include "scanner/ScanResultsPage_win.h"

#include <shellapi.h>

#include "pagekit/Navigation.h"
#include "scanner/ScanInputs.h"

namespace tw {

namespace {

enum : int {
  IDC_CheckBox9 = 200,
  IDM_ToolButton5,   // "Remove Now"
  IDM_ToolButton6,   // "Save Report"
  IDM_ToolButton36,  // "Add To Ignore List"
  IDM_SelectAll3,
  IDM_DeselectAll2,
  IDM_RemoveNow2,
  IDM_SaveReport2,
  IDM_AddtoIgnoreList1,
};

TListPageLayout ResultsLayout() {
  TListPageLayout layout;
  layout.columns = {{"        Infection Type", 175}, {"Object Name", 190}, {"Risk", 50}, {"Infection Entry", 230}};
  layout.checkBoxes = true;
  layout.toolButtons = {
      {IDM_ToolButton5, "Remove Now", "Remove all the infection now.", SIID_DELETE, 31},
      {IDM_ToolButton6, "Save Report", "Save scan report to text file.", SIID_DOCASSOC, 1},
      {IDM_ToolButton36, "Add To Ignore List", "", SIID_SHIELD, 47},
  };
  layout.menu = {{IDM_SelectAll3, "&Select All"}, {IDM_DeselectAll2, "&Deselect All"}, {0, nullptr},
               {IDM_RemoveNow2, "Remove Now"},  {0, nullptr},                       {IDM_SaveReport2, "Save Report"},
               {IDM_AddtoIgnoreList1, "Add to Ignore List"}};
  layout.deleteCommand = IDM_RemoveNow2;
  layout.selectAllCommand = IDM_SelectAll3;
  return layout;
}

}  // namespace

std::string TScanListRows::Cell(size_t row, int column) const {
  const TFindingRow& finding = list_.Rows[row];
  switch (column) {
    case 0: return finding.InfectionType;
    case 1: return finding.ObjectName;
    case 2: return finding.Risk;
    case 3: return finding.InfectionEntry;
    default: return {};
  }
}

TScanResultsPage::TScanResultsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, scanRows_, ResultsLayout()),
      scanRows_(context.ScanList),
      results_(ScanResultsContextOf(context, LocalDateTimeText)) {
  KeepSelectionIn(context.ScanList.Selected);
}

void TScanResultsPage::Enter() {
  if (results_.RzGroup6Items0Click() == PageRequest::ShowResults) frame_.ShowPage(index_);
}

void TScanResultsPage::CreateControls() {
  TListPage::CreateControls();
  checkBox9_ = AddControl("BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_CheckBox9);
  SetWindowPos(checkBox9_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TScanResultsPage::Layout(int width, int height) {
  TListPage::Layout(width, height);
  PlaceCheckBox();
}

void TScanResultsPage::PlaceCheckBox() {
  // Over the left end of the header, in the room the caption's leading blanks leave.
  HWND header = ListView_GetHeader(List());
  RECT headerRect{};
  GetWindowRect(header, &headerRect);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&headerRect), 2);
  const int size = Scale(15);
  const int y = headerRect.top + std::max(0, static_cast<int>(headerRect.bottom - headerRect.top) - size) / 2;
  SetWindowPos(checkBox9_, HWND_TOP, headerRect.left + Scale(4), y, size, size, 0);
}

void TScanResultsPage::MenuPopup() {
  results_.PMRemovePopup();
  ApplyMenuState();
}

void TScanResultsPage::ApplyMenuState() {
  const TRemoveMenuState& menu = results_.Menu;
  EnableMenuItem(IDM_SelectAll3, menu.SelectAll);
  EnableMenuItem(IDM_DeselectAll2, menu.DeselectAll);
  EnableMenuItem(IDM_RemoveNow2, menu.RemoveNow);
  EnableMenuItem(IDM_SaveReport2, menu.SaveReport);
  EnableMenuItem(IDM_AddtoIgnoreList1, menu.AddToIgnoreList);
  EnableToolButton(IDM_ToolButton36, menu.AddToIgnoreButton);
}

void TScanResultsPage::ToolButton5Click() {
  const PageRequest next =
      results_.RemoveNow1Click(context_.Options.Checked(Preference::ReConfirm), context_.FileRemovalMode);
  ShowRows();
  if (next == PageRequest::ShowHome) frame_.ShowPage(kHomePage);
}

void TScanResultsPage::ToolButton6Click() { results_.ToolButton6Click(); }

void TScanResultsPage::ToolButton36Click() {
  results_.ToolButton36Click();
  ShowRows();
}

void TScanResultsPage::SelectAll3Click() {
  results_.SelectAll3Click();
  ShowRows();
}

void TScanResultsPage::DeselectAll2Click() {
  results_.DeselectAll2Click();
  ShowRows();
}

void TScanResultsPage::CheckBox9Click() {
  results_.CheckBox9Click(SendMessageA(checkBox9_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  ShowRows();
}

void TScanResultsPage::ColumnClick(int column) { results_.ScanListColumnClick(column); }

void TScanResultsPage::ListCommand(int command) {
  switch (command) {
    case IDM_ToolButton5: ToolButton5Click(); return;
    case IDM_ToolButton6: ToolButton6Click(); return;
    case IDM_ToolButton36: ToolButton36Click(); return;
    case IDM_SelectAll3: SelectAll3Click(); return;
    case IDM_DeselectAll2: DeselectAll2Click(); return;
    case IDM_RemoveNow2: RemoveNow2Click(); return;
    case IDM_SaveReport2: SaveReport2Click(); return;
    case IDM_AddtoIgnoreList1: AddtoIgnoreList1Click(); return;
    default: return;
  }
}

void TScanResultsPage::Command(int id, int code, HWND control) {
  if (id == IDC_CheckBox9) {
    if (code == BN_CLICKED && control) CheckBox9Click();
    return;
  }
  TListPage::Command(id, code, control);
}

LRESULT TScanResultsPage::Notify(NMHDR& header) {
  if (List() && header.hwndFrom == ListView_GetHeader(List()) &&
      (header.code == HDN_ENDTRACKA || header.code == HDN_ENDTRACKW)) {
    PlaceCheckBox();
    return 0;
  }
  return TListPage::Notify(header);
}

}  // namespace tw
