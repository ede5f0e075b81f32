#include "systools/ShellExtensionsPage_win.h"

#include <shellapi.h>

#include "common/Text.h"

namespace tw {

namespace {

enum : int {
  IDM_ToolButton32 = 200,  // "Refresh"
  IDM_ToolButton33,        // "Remove"
};

TListPageLayout ShellLayout() {
  TListPageLayout layout;
  // The key column stays hidden: it is what "Remove" deletes.
  layout.columns = {{"Type", 175}, {"Item Name", 250}, {"Value", 200}, {"Key", 0}, {kSignerCaption, 160}};
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_ToolButton32, "Refresh", "Reload the system shell extensions.", SIID_FIND, 24},
      {IDM_ToolButton33, "Remove", "Remove the select items.", SIID_DELETE, 31},
  };
  layout.deleteCommand = IDM_ToolButton33;
  return layout;
}

}  // namespace

std::string TShellListRows::Cell(size_t row, int column) const {
  const TShellRow& entry = model_.ShellList[row];
  switch (column) {
    case 0: return entry.Type;
    case 1: return ShownName(entry.ItemName);
    case 2: return entry.Value;
    case 3: return ShownName(entry.Key);
    case 4: return signers_.Cell(model_.FileOf(entry));
    default: return {};
  }
}

TShellExtensionsPage::TShellExtensionsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, shellRows_, ShellLayout()), model_(context), shellRows_(model_, signers_) {
  KeepSelectionIn(model_.Selected);
}

void TShellExtensionsPage::ToolButton32Click() {
  model_.ToolButton32Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TShellExtensionsPage::ToolButton33Click() {
  model_.ToolButton33Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TShellExtensionsPage::SelectionChanged(int) { ApplyMenuState(); }

void TShellExtensionsPage::ApplyMenuState() { EnableToolButton(IDM_ToolButton33, model_.Selected >= 0); }

void TShellExtensionsPage::ListCommand(int command) {
  switch (command) {
    case IDM_ToolButton32: ToolButton32Click(); return;
    case IDM_ToolButton33: ToolButton33Click(); return;
    default: return;
  }
}

}  // namespace tw
