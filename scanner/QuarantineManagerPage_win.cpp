#include "scanner/QuarantineManagerPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_RestoreFile = 200,  // tool button and menu "Restore File"
  IDM_DeleteFile,         // tool button and menu "Delete File"
  IDM_SeleceAll1,
  IDM_DeselectAll1,
  IDM_ViewProperty1,
};

TListPageLayout QuarantineLayout() {
  TListPageLayout layout;
  layout.columns = {{"FileName", 125}, {"Description", 250}, {"Size", 100}, {"Original Path", 180}};
  layout.checkBoxes = true;
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_RestoreFile, "Restore File", "Restore the quarantined file to its original path.", SIID_FOLDEROPEN, 4},
      {IDM_DeleteFile, "Delete File", "Delete the quarantined file completely.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_SeleceAll1, "Selece All"},   {IDM_DeselectAll1, "Deselect All"}, {0, nullptr},
               {IDM_RestoreFile, "Restore File"}, {IDM_DeleteFile, "Delete File"},    {0, nullptr},
               {IDM_ViewProperty1, "File Property"}};
  layout.deleteCommand = IDM_DeleteFile;
  layout.enterCommand = IDM_ViewProperty1;
  layout.selectAllCommand = IDM_SeleceAll1;
  return layout;
}

}  // namespace

std::string TQuaListRows::Cell(size_t row, int column) const {
  const TQuaRow& entry = manager_.QuaList[row];
  switch (column) {
    case 0: return entry.FileName;
    case 1: return entry.Description;
    case 2: return entry.Size;
    case 3: return entry.OriginalPath;
    default: return {};
  }
}

TQuarantineManagerPage::TQuarantineManagerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, quaRows_, QuarantineLayout()),
      manager_(context.Quarantine, context.platform.files, context.platform.shell, context.Signatures.ProcessDb,
               context.prompter),
      quaRows_(manager_) {
  KeepSelectionIn(manager_.Selected);
}

void TQuarantineManagerPage::Enter() {
  Refresh();
  frame_.ShowPage(index_);
}

void TQuarantineManagerPage::Refresh() {
  manager_.RzGroup6Items1Click();
  ShowRows();
}

void TQuarantineManagerPage::MenuPopup() {
  manager_.PMQuaPopup();
  ApplyMenuState();
}

void TQuarantineManagerPage::ApplyMenuState() {
  // Disabled until the menu first opens with a row highlighted.
  const TQuaMenuState& menu = manager_.Menu;
  EnableMenuItem(IDM_RestoreFile, menu.RestoreFile);
  EnableMenuItem(IDM_DeleteFile, menu.DeleteFile);
  EnableMenuItem(IDM_ViewProperty1, menu.FileProperty);
}

void TQuarantineManagerPage::RestoreFile1Click() {
  manager_.RestoreFile1Click();
  ShowRows();
}

void TQuarantineManagerPage::DeleteFile3Click() {
  manager_.DeleteFile3Click();
  ShowRows();
}

void TQuarantineManagerPage::ViewProperty1Click() { manager_.ViewProperty1Click(); }

void TQuarantineManagerPage::SeleceAll1Click() {
  manager_.SeleceAll1Click();
  ShowRows();
}

void TQuarantineManagerPage::DeselectAll1Click() {
  manager_.DeselectAll1Click();
  ShowRows();
}

void TQuarantineManagerPage::ListCommand(int command) {
  switch (command) {
    case IDM_RestoreFile: RestoreFile1Click(); return;
    case IDM_DeleteFile: DeleteFile3Click(); return;
    case IDM_SeleceAll1: SeleceAll1Click(); return;
    case IDM_DeselectAll1: DeselectAll1Click(); return;
    case IDM_ViewProperty1: ViewProperty1Click(); return;
    default: return;
  }
}

}  // namespace tw
