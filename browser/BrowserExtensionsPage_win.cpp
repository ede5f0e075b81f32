#include "browser/BrowserExtensionsPage_win.h"

#include <shellapi.h>

#include "common/Text.h"

namespace tw {

namespace {

enum : int {
  IDM_ToolButton21 = 200,  // "Refresh"
  IDM_ToolButton22,        // "Remove Item"
  IDM_SelectAll1,
  IDM_UnSelectAll1,
  IDM_DeleteItems1,
  IDM_Refresh6,
  IDM_FilePoperty3,
  IDM_F1,
};

TListPageLayout ExtensionLayout() {
  TListPageLayout layout;
  layout.columns = {{"Item Name", 160}, {"CLSID", 100}, {"File Path", 150}, {"Item Type", 200}, {kSignerCaption, 160}};
  layout.checkBoxes = true;
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_ToolButton21, "Refresh", "Reload the IE extensions.", SIID_FIND, 24},
      {IDM_ToolButton22, "Remove Item", "Remove the selected items.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_SelectAll1, "Select &All"},
                 {IDM_UnSelectAll1, "&Deselect All"},
                 {IDM_DeleteItems1, "&Delete Items"},
                 {0, nullptr},
                 {IDM_Refresh6, "&Refresh"},
                 {0, nullptr},
                 {IDM_FilePoperty3, "File &Property"},
                 {IDM_F1, "&Open Directory"}};
  layout.deleteCommand = IDM_DeleteItems1;
  layout.enterCommand = IDM_FilePoperty3;
  layout.selectAllCommand = IDM_SelectAll1;
  return layout;
}

}  // namespace

std::string TExtensionRows::Cell(size_t row, int column) const {
  const TExtensionRow& entry = model_.IEExList[row];
  switch (column) {
    case 0: return ShownName(entry.ItemName);
    case 1: return ShownName(entry.ClassId);
    case 2: return entry.FilePath;
    case 3: return entry.ItemType;
    case 4: return signers_.Cell(model_.FileOf(entry));
    default: return {};
  }
}

int TExtensionRows::Image(size_t row) const {
  const TExtensionRow& entry = model_.IEExList[row];
  // The menu entries show no picture. The others show their file type's
  // icon from the shared list, held once per type, so refilling the list
  // adds no icons.
  if (entry.ItemType == kMenuExtensionType || entry.FilePath.empty()) return -1;
  return frame_.FileTypeImage(entry.FilePath);
}

TBrowserExtensionsPage::TBrowserExtensionsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, extensionRows_, ExtensionLayout()),
      model_(context),
      extensionRows_(model_, frame, signers_) {
  KeepSelectionIn(model_.Selected);
}

void TBrowserExtensionsPage::ShowModel() {
  ShowRows();
  ApplyMenuState();
}

void TBrowserExtensionsPage::Refresh6Click() {
  model_.Refresh6Click();
  SignersFilled();
  ShowModel();
}

void TBrowserExtensionsPage::SelectAll1Click() {
  model_.SelectAll1Click();
  ShowModel();
}

void TBrowserExtensionsPage::UnSelectAll1Click() {
  model_.UnSelectAll1Click();
  ShowModel();
}

void TBrowserExtensionsPage::DeleteItems1Click() {
  {
    TWaiting waiting(*this, "Removing the checked items...");
    model_.DeleteItems1Click();
  }
  SignersFilled();
  ShowModel();
}

// The file commands need a highlighted row, the others just a non-empty list. With three rows and
// Selected at -1, deleting is enabled and "File Property" is not. Ticks are not looked at.
void TBrowserExtensionsPage::ApplyMenuState() {
  const bool selected = model_.Selected >= 0;
  const bool rows = !model_.IEExList.empty();
  EnableMenuItem(IDM_FilePoperty3, selected);
  EnableMenuItem(IDM_F1, selected);
  EnableMenuItem(IDM_SelectAll1, rows);
  EnableMenuItem(IDM_UnSelectAll1, rows);
  EnableMenuItem(IDM_DeleteItems1, rows);
  EnableToolButton(IDM_ToolButton22, rows);
}

void TBrowserExtensionsPage::SelectionChanged(int) { ApplyMenuState(); }

void TBrowserExtensionsPage::ColumnClick(int column) { model_.IEExListColumnClick(column, &signers_); }

void TBrowserExtensionsPage::ListCommand(int command) {
  switch (command) {
    case IDM_ToolButton21:
    case IDM_Refresh6: Refresh6Click(); return;
    case IDM_ToolButton22:
    case IDM_DeleteItems1: DeleteItems1Click(); return;
    case IDM_SelectAll1: SelectAll1Click(); return;
    case IDM_UnSelectAll1: UnSelectAll1Click(); return;
    case IDM_FilePoperty3: FilePoperty3Click(); return;
    case IDM_F1: F1Click(); return;
    default: return;
  }
}

}  // namespace tw
