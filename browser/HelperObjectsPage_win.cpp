#include "browser/HelperObjectsPage_win.h"

#include <shellapi.h>

#include "common/Text.h"

namespace tw {

namespace {

enum : int {
  IDM_ToolButton23 = 200,  // "Refresh"
  IDM_ToolButton24,        // "Remove Item"
  IDM_State1,
  IDM_Enable1,
  IDM_Remove1,
  IDM_Refresh7,
  IDM_FilePoperty4,
  IDM_OpenFolder3,
  IDC_RadioButton3,
  IDC_RadioButton4,
};

TListPageLayout AddOnLayout() {
  TListPageLayout layout;
  // The class identifier stays hidden: the handlers read it.
  layout.columns = {{"Item Name", 160}, {"State", 100}, {"File Path", 150}, {"Item Type", 250}, {"", 0}, {kSignerCaption, 160}};
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_ToolButton23, "Refresh", "Reload the Browser Help Object.", SIID_FIND, 24},
      {IDM_ToolButton24, "Remove Item", "Remove the selected items.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_State1, "State:"},
                 {IDM_Enable1, "&Enable"},
                 {IDM_Remove1, "Remove"},
                 {0, nullptr},
                 {IDM_Refresh7, "Refresh"},
                 {0, nullptr},
                 {IDM_FilePoperty4, "File Property"},
                 {IDM_OpenFolder3, "&Open Directory"}};
  layout.deleteCommand = IDM_Remove1;
  layout.enterCommand = IDM_FilePoperty4;
  return layout;
}

}  // namespace

std::string TAddOnRows::Cell(size_t row, int column) const {
  const TAddOnRow& entry = model_.IEBHOList[row];
  switch (column) {
    case 0: return ShownName(entry.Name);
    case 1: return entry.Kind;
    case 2: return entry.FilePath;
    case 3: return entry.Analysis;
    case 4: return ShownName(entry.ClassId);
    case 5: return signers_.Cell(model_.FileOf(entry));
    default: return {};
  }
}

THelperObjectsPage::THelperObjectsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, addOnRows_, AddOnLayout()), model_(context), addOnRows_(model_, signers_) {
  KeepSelectionIn(model_.Selected);
}

void THelperObjectsPage::CreateControls() {
  TListPage::CreateControls();
  stateLabel_ = AddControl("STATIC", "Object State:", SS_LEFT, 0);
  radioButton3_ = AddControl("BUTTON", "Enable", WS_TABSTOP | BS_RADIOBUTTON, IDC_RadioButton3);
  radioButton4_ = AddControl("BUTTON", "Disable", WS_TABSTOP | BS_RADIOBUTTON, IDC_RadioButton4);
  classIdLabel_ = AddControl("STATIC", "CLSID:", SS_LEFT, 0);
  label68_ = AddControl("STATIC", "", SS_LEFT | SS_NOPREFIX, 0);
  ApplyMenuState();
}

void THelperObjectsPage::Layout(int width, int height) {
  const int panel = Scale(30);
  TListPage::Layout(width, std::max(0, height - panel));
  const int margin = Scale(8);
  const int y = std::max(0, height - panel) + Scale(2);
  const int h = Scale(20);
  MoveWindow(stateLabel_, margin, y + Scale(2), Scale(80), h, TRUE);
  MoveWindow(radioButton3_, margin + Scale(85), y, Scale(70), h, TRUE);
  MoveWindow(radioButton4_, margin + Scale(160), y, Scale(70), h, TRUE);
  MoveWindow(classIdLabel_, margin + Scale(250), y + Scale(2), Scale(45), h, TRUE);
  MoveWindow(label68_, margin + Scale(300), y + Scale(2), std::max(0, width - margin * 2 - Scale(300)), h, TRUE);
}

void THelperObjectsPage::SetMenuText(int command, const std::string& text) {
  if (!Menu()) return;
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STRING;
  item.dwTypeData = const_cast<char*>(text.c_str());
  SetMenuItemInfoA(Menu(), static_cast<UINT>(command), FALSE, &item);
}

void THelperObjectsPage::ApplyMenuState() {
  const TAddOnMenuState& menu = model_.Menu;
  EnableMenuItem(IDM_State1, false);
  SetMenuText(IDM_State1, menu.StateCaption);
  SetMenuText(IDM_Enable1, menu.EnableCaption);
  for (int command : {IDM_Enable1, IDM_Remove1, IDM_FilePoperty4, IDM_OpenFolder3})
    EnableMenuItem(command, menu.RowActions);
  EnableToolButton(IDM_ToolButton24, menu.RowActions);
  if (!radioButton3_) return;
  EnableWindow(radioButton3_, menu.RowActions);
  EnableWindow(radioButton4_, menu.RowActions);
  SendMessageA(radioButton3_, BM_SETCHECK, menu.EnableChecked ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(radioButton4_, BM_SETCHECK, menu.DisableChecked ? BST_CHECKED : BST_UNCHECKED, 0);
  SetWindowTextA(label68_, menu.ClassIdLabel.c_str());
}

void THelperObjectsPage::MenuPopup() {
  model_.PMBHOPopup();
  ApplyMenuState();
}

void THelperObjectsPage::ShowModel() {
  ShowRows();
  ApplyMenuState();
  if (!List()) return;
  for (int i = 0; i < 2; ++i) {
    const std::string caption = model_.ColumnCaption(i);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<char*>(caption.c_str());
    SendMessageA(List(), LVM_SETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

void THelperObjectsPage::Refresh7Click() {
  model_.Refresh7Click();
  SignersFilled();
  ShowModel();
}

void THelperObjectsPage::Enable1Click() {
  model_.Enable1Click();
  SignersFilled();
  ShowModel();
}

void THelperObjectsPage::RadioButton3Click() {
  model_.RadioButton3Click();
  ApplyMenuState();
}

void THelperObjectsPage::RadioButton4Click() {
  model_.RadioButton4Click();
  ApplyMenuState();
}

void THelperObjectsPage::Remove1Click() {
  bool done = false;
  {
    TWaiting waiting(*this, "Removing the add-on...");
    done = model_.Remove1Click();
  }
  SignersFilled();
  ShowModel();
  if (done) frame_.SetHint("Done");
}

void THelperObjectsPage::SelectionChanged(int) { MenuPopup(); }

void THelperObjectsPage::ColumnClick(int column) { model_.IEBHOListColumnClick(column, &signers_); }

void THelperObjectsPage::Command(int id, int code, HWND control) {
  // Only a click of the user's switches a state; the check set by showing
  // one sends no click.
  if (id == IDC_RadioButton3 && code == BN_CLICKED) return RadioButton3Click();
  if (id == IDC_RadioButton4 && code == BN_CLICKED) return RadioButton4Click();
  TListPage::Command(id, code, control);
}

void THelperObjectsPage::ListCommand(int command) {
  switch (command) {
    case IDM_ToolButton23:
    case IDM_Refresh7: Refresh7Click(); return;
    case IDM_ToolButton24:
    case IDM_Remove1: Remove1Click(); return;
    case IDM_Enable1: Enable1Click(); return;
    case IDM_FilePoperty4: FilePoperty4Click(); return;
    case IDM_OpenFolder3: OpenFolder3Click(); return;
    default: return;
  }
}

}  // namespace tw
