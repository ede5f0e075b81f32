#include "proctools/ProcessManagerPage_win.h"

#include <shellapi.h>

#include <algorithm>

#include "pagekit/Controls_win.h"

namespace tw {

namespace {

enum : int {
  IDM_Refresh = 200,  // ToolButton9 and Refresh3
  IDM_Terminate,      // ToolButton10 and erminate1
  IDM_DeleteFile,     // DeleteFile2
  IDM_FileProperty,   // FilePoperty1, a double click or Enter
  IDM_OpenFolder,     // OpenFolder2
};

constexpr int kModuleListId = 101;

// Shared image slots: an application for a process, a document for a
// module; beside the analysis the red error sign for a virus or spyware, the
// shield for a system program or file, the help sign for an unknown one.
constexpr int kProcessImage = 2;
constexpr int kModuleImage = 1;
constexpr int kThreatImage = 7;
constexpr int kTrustedImage = 12;
constexpr int kUnknownImage = 14;
constexpr int kAnalysisColumn = 3;

const std::vector<TListColumn> kModuleColumns = {
    {"Module Files", 210}, {"File SIze", 140}, {"Address", 100}, {"Analysis", 200}, {kSignerCaption, 160}};

int VerdictImage(TProcessVerdict verdict) {
  switch (verdict) {
    case TProcessVerdict::Threat: return kThreatImage;
    case TProcessVerdict::Trusted: return kTrustedImage;
    case TProcessVerdict::Unknown: return kUnknownImage;
    default: return -1;
  }
}

TListPageLayout ProcessLayout() {
  TListPageLayout layout;
  layout.columns = {{"Process Name", 150}, {"Process ID", 100}, {"Size", 100}, {"Analysis", 300}, {kSignerCaption, 160}};
  layout.gridLines = true;
  layout.subItemImages = true;
  layout.toolButtons = {
      {IDM_Refresh, "Refresh", "Reload the running process.", SIID_FIND, 24},
      {IDM_Terminate, "Kill Process", "Kill the selected process.", SIID_ERROR, 105},
  };
  layout.menu = {{IDM_Terminate, "&Terminate Process"},
                 {IDM_DeleteFile, "Delete File"},
                 {0, nullptr},
                 {IDM_Refresh, "Refresh"},
                 {0, nullptr},
                 {IDM_FileProperty, "File Property"},
                 {IDM_OpenFolder, "&Open Directory"}};
  layout.deleteCommand = IDM_DeleteFile;
  layout.enterCommand = IDM_FileProperty;
  return layout;
}

}  // namespace

std::string TProcessListRows::Cell(size_t row, int column) const {
  const TProcessRow& entry = manager_.ProList[row];
  switch (column) {
    case 0: return entry.Name;
    case 1: return entry.ProcessIdText;
    case 2: return entry.Size;
    case 3: return WithClaim(entry.Analysis, signers_.Claim(entry.File));
    case 4: return signers_.Cell(entry.File);
    default: return {};
  }
}

int TProcessListRows::Image(size_t) const { return kProcessImage; }

int TProcessListRows::SubItemImage(size_t row, int column) const {
  return column == kAnalysisColumn ? VerdictImage(manager_.ProList[row].Verdict) : -1;
}

std::string TModuleListRows::Cell(size_t row, int column) const {
  const TModuleRow& entry = manager_.ModuleList[row];
  switch (column) {
    case 0: return entry.Path;
    case 1: return entry.Size;
    case 2: return entry.Address;
    case 3: return WithClaim(entry.Analysis, signers_.Claim(entry.File));
    case 4: return signers_.Cell(entry.File);
    default: return {};
  }
}

int TModuleListRows::Image(size_t) const { return kModuleImage; }

int TModuleListRows::SubItemImage(size_t row, int column) const {
  return column == kAnalysisColumn ? VerdictImage(manager_.ModuleList[row].Verdict) : -1;
}

TProcessManagerPage::TProcessManagerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, processRows_, ProcessLayout()),
      manager_(context.platform, context.processes, context.Quarantine, context.Signatures.ProcessDb,
               context.prompter, context.Links, &signers_),
      processRows_(manager_, signers_),
      moduleRows_(manager_, signers_) {}

void TProcessManagerPage::CreateControls() {
  TListPage::CreateControls();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SHOWSELALWAYS |
                      LVS_SINGLESEL | LVS_OWNERDATA | LVS_SHAREIMAGELISTS;
  moduleList_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 0, 0, hwnd_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kModuleListId)), frame_.Instance(),
                                nullptr);
  SetControlFont(moduleList_, Fonts().ui);
  ListView_SetExtendedListViewStyle(moduleList_,
                                    LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
  if (frame_.Images()) ListView_SetImageList(moduleList_, frame_.Images(), LVSIL_SMALL);
  for (size_t i = 0; i < kModuleColumns.size(); ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(kModuleColumns[i].caption);
    column.cx = Scale(kModuleColumns[i].width);
    SendMessageA(moduleList_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  ShowModules();
}

void TProcessManagerPage::Layout(int width, int height) {
  const int margin = Scale(8);
  // The module list takes the lower part, the process list the rest.
  const int moduleHeight = std::max(Scale(80), height * 2 / 5);
  TListPage::Layout(width, std::max(0, height - moduleHeight - Scale(4)));
  MoveWindow(moduleList_, margin, std::max(0, height - moduleHeight - margin), std::max(0, width - 2 * margin),
             moduleHeight, TRUE);
}

TPageText TProcessManagerPage::ModuleText() {
  std::vector<std::string> columns;
  for (const TListColumn& column : kModuleColumns) columns.push_back(column.caption);
  signers_.VerifyAll(MoreSignerFiles());
  manager_.TakeVerdicts();
  ShowRows();
  ShowModules();
  return RowsText(moduleRows_, columns);
}

std::vector<std::string> TProcessManagerPage::MoreSignerFiles() const {
  return FilesOfRows(manager_.ModuleList, [](const TModuleRow& module) { return module.File; });
}

bool TProcessManagerPage::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!TListPage::Message(message, wParam, lParam, result)) return false;
  ShowModules();
  return true;
}

void TProcessManagerPage::ShowModules() {
  if (!moduleList_) return;
  ListView_SetItemCountEx(moduleList_, static_cast<int>(manager_.ModuleList.size()), 0);
  InvalidateRect(moduleList_, nullptr, TRUE);
}

void TProcessManagerPage::Refresh() {
  manager_.Refresh3Click();
  SignersFilled();
  ShowRows();
  ShowModules();
  MenuPopup();
}

void TProcessManagerPage::Changed(bool done) {
  ShowRows();
  ShowModules();
  MenuPopup();
  if (done) frame_.SetHint("Done");
}

bool TProcessManagerPage::RunAction(PageAction action) {
  if (action != PageAction::ProcessDictionary) return false;
  Dictionary1Click();
  return true;
}

void TProcessManagerPage::MenuPopup() {
  manager_.PMProcessPopup();
  ApplyMenuState();
}

void TProcessManagerPage::ApplyMenuState() {
  for (const int command : {IDM_Terminate, IDM_DeleteFile, IDM_FileProperty, IDM_OpenFolder})
    EnableMenuItem(command, manager_.MenuEnabled);
  EnableToolButton(IDM_Terminate, manager_.MenuEnabled);
}

void TProcessManagerPage::SelectionChanged(int row) {
  if (row == manager_.Selected) return;
  manager_.Selected = row;
  // The keyboard moves the selection too: the modules follow it.
  manager_.ProListClick();
  if (row < 0) manager_.ModuleList.clear();
  ApplyMenuState();
  ShowModules();
  RequestSigners();
}

void TProcessManagerPage::ColumnClick(int column) {
  manager_.ProListColumnClick(context_.SortState, column, SystemCollation());
  ShowRows();
}

void TProcessManagerPage::erminate1Click() {
  Changed(manager_.erminate1Click());
}

void TProcessManagerPage::DeleteFile2Click() {
  Changed(manager_.DeleteFile2Click());
}

void TProcessManagerPage::FilePoperty1Click() { manager_.FilePoperty1Click(); }
void TProcessManagerPage::OpenFolder2Click() { manager_.OpenFolder2Click(); }
void TProcessManagerPage::Dictionary1Click() { manager_.Dictionary1Click(); }

LRESULT TProcessManagerPage::Notify(NMHDR& header) {
  if (moduleList_ && header.hwndFrom == moduleList_) {
    if (header.code == LVN_GETDISPINFOA) {
      LVITEMA& item = reinterpret_cast<NMLVDISPINFOA&>(header).item;
      if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= moduleRows_.RowCount()) return 0;
      const auto row = static_cast<size_t>(item.iItem);
      if (item.mask & LVIF_TEXT) {
        cellText_ = moduleRows_.Cell(row, item.iSubItem);
        lstrcpynA(item.pszText, cellText_.c_str(), item.cchTextMax);
      }
      if (item.mask & LVIF_IMAGE)
        item.iImage =
            frame_.UseImage(item.iSubItem == 0 ? moduleRows_.Image(row) : moduleRows_.SubItemImage(row, item.iSubItem));
    } else if (header.code == LVN_COLUMNCLICK) {
      manager_.ModuleListColumnClick(context_.SortState, reinterpret_cast<NMLISTVIEW&>(header).iSubItem,
                                     SystemCollation());
      ShowModules();
    }
    return 0;
  }
  return TListPage::Notify(header);
}

void TProcessManagerPage::ListCommand(int command) {
  switch (command) {
    case IDM_Refresh: Refresh(); return;
    case IDM_Terminate: erminate1Click(); return;
    case IDM_DeleteFile: DeleteFile2Click(); return;
    case IDM_FileProperty: FilePoperty1Click(); return;
    case IDM_OpenFolder: OpenFolder2Click(); return;
    default: return;
  }
}

}  // namespace tw
