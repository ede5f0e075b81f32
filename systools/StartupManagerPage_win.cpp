#include "systools/StartupManagerPage_win.h"

#include <shellapi.h>

#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "pagekit/OutsideLinks.h"
#include "routines/RegistryJump.h"
#include "routines/ShellRoutines.h"

namespace tw {

namespace {

enum : int {
  IDM_Save = 200,    // ToolButton4
  IDM_Refresh,       // ToolButton7 and "Refresh"
  IDM_DeleteItem,    // ToolButton8 and "Delete Item..."
  IDM_AddProgram,    // ToolButton11
  IDM_Uninstall,     // ToolButton30
  IDM_OnlineSearch,  // ToolButton37
  IDM_Setup,
  IDM_FileProperty,
  IDM_OpenDirectory,
  IDM_ViewEntry,
};

// Shared image slots: error sign for the stop marker, shield for the check
// mark, an application for rows with no verdict.
constexpr int kStopImage = 7;
constexpr int kGoodImage = 12;
constexpr int kPlainImage = 2;
constexpr int kAnalysisColumn = 3;

TListPageLayout StartupLayout(const LinkSettings& links) {
  static std::string searchHint;
  searchHint = "Search the selected item on " + HostOf(links.LookupSiteAddress) + ".";
  TListPageLayout layout;
  // Narrow enough that the signer shows in the window's first size.
  layout.columns = {{"Item Name", 100}, {"Value", 170}, {"Registry Key", 140}, {"Analysis", 120}, {kSignerCaption, 160}};
  layout.checkBoxes = true;
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_Save, "Save", "Save current settings.", SIID_SETTINGS, 0},
      {IDM_Refresh, "Refresh", "Reload system startup items.", SIID_FIND, 24},
      {IDM_DeleteItem, "Delete Item", "Delete the selected item.", SIID_DELETE, 31},
      {IDM_AddProgram, "Add Program", "Add a new program to startup list.", SIID_APPLICATION, 2},
      {IDM_Uninstall, "Uninstall Software", "", SIID_SOFTWARE, 65},
      {IDM_OnlineSearch, "Online Search", searchHint.c_str(), SIID_WORLD, 13},
  };
  layout.menu = {{IDM_Setup, "Setup..."},           {IDM_DeleteItem, "Delete Item..."},  {0, nullptr},
               {IDM_Refresh, "Refresh"},          {0, nullptr},                        {IDM_FileProperty, "File Property"},
               {IDM_OpenDirectory, "Open Directory"}, {IDM_ViewEntry, "View Entry"}};
  layout.deleteCommand = IDM_DeleteItem;
  layout.enterCommand = IDM_Setup;
  layout.subItemImages = true;
  return layout;
}

}  // namespace

std::string TStartupListRows::Cell(size_t row, int column) const {
  const TStartupRow& entry = manager_.StartupList[row];
  switch (column) {
    // Names as the registry holds them may break a line or hide behind a NUL.
    case 0: return ShownName(entry.ItemName);
    case 1: return entry.Value;
    case 2: return ShownName(entry.Location);
    case 3: return WithClaim(entry.Analysis, signers_.Claim(manager_.FileOf(entry)));
    case 4: return signers_.Cell(manager_.FileOf(entry));
    default: return {};
  }
}

int TStartupListRows::Image(size_t row) const {
  const int type = frame_.FileTypeImage(manager_.StartupList[row].Value);
  return type >= 0 ? type : kPlainImage;
}

int TStartupListRows::SubItemImage(size_t row, int column) const {
  if (column != kAnalysisColumn) return -1;
  switch (manager_.StartupList[row].Marker) {
    case StartupMarker::Stop: return kStopImage;
    case StartupMarker::Good: return kGoodImage;
    default: return -1;
  }
}

TStartupManagerPage::TStartupManagerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, startupRows_, StartupLayout(context.Links)),
      manager_(context.platform, context.Backups, context.Quarantine, context.MyIni, context.DataPath(), context.Signatures.ProcessDb,
               context.prompter, &context.Elevation),
      startupRows_(manager_, frame, signers_) {
  KeepSelectionIn(manager_.Selected);
}

void TStartupManagerPage::Refresh() {
  manager_.Refresh1Click();
  SignersFilled();
  ShowRows();
  MenuPopup();
}

void TStartupManagerPage::MenuPopup() {
  manager_.PMStartupPopup();
  ApplyMenuState();
}

void TStartupManagerPage::ApplyMenuState() {
  const TStartupMenuState& menu = manager_.Menu;
  EnableMenuItem(IDM_Setup, menu.Setup);
  EnableMenuItem(IDM_DeleteItem, menu.DeleteItem);
  EnableMenuItem(IDM_FileProperty, menu.FileProperty);
  EnableMenuItem(IDM_OpenDirectory, menu.OpenDirectory);
  EnableMenuItem(IDM_ViewEntry, menu.ViewEntry);
  EnableToolButton(IDM_DeleteItem, menu.DeleteItem);
  EnableToolButton(IDM_OnlineSearch, menu.OnlineSearch);
}

void TStartupManagerPage::ColumnClick(int column) {
  manager_.ColumnClick(context_.SortState, column, SystemCollation(), &signers_);
  ShowRows();
}

void TStartupManagerPage::ToolButton4Click() {
  manager_.ToolButton4Click();
  ShowRows();
}

void TStartupManagerPage::ToolButton11Click() {
  manager_.ToolButton11Click();
  SignersFilled();
  ShowRows();
  MenuPopup();
}

void TStartupManagerPage::ToolButton30Click() { frame_.EnterPage(kSoftwarePage); }

void TStartupManagerPage::ToolButton37Click() {
  if (manager_.Selected < 0 || static_cast<size_t>(manager_.Selected) >= manager_.StartupList.size()) return;
  ShellOpen(context_.platform.shell, LookupAddress(context_.Links, manager_.StartupList[manager_.Selected].ItemName));
}

TForm2& TStartupManagerPage::Form2() {
  if (!form2_) {
    TForm2::Handlers handlers;
    // A row that is gone closes the dialog; RemoveItem's false (No) keeps it open.
    handlers.RemoveItem = [this](int row) { return row < 0 || manager_.RemoveItem(static_cast<size_t>(row)); };
    handlers.FileProperty = [this] { DeleteFile1Click(); };
    handlers.OpenFolder = [this] { OpenFolder1Click(); };
    form2_ = std::make_unique<TForm2>(frame_.Instance(), hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr,
                                      Fonts().ui, frame_.Dpi(), std::move(handlers));
  }
  return *form2_;
}

void TStartupManagerPage::OpenForm2(TForm2::Mode mode) {
  const int selected = manager_.Selected;
  if (selected < 0 || static_cast<size_t>(selected) >= manager_.StartupList.size()) return;
  const TStartupRow& row = manager_.StartupList[static_cast<size_t>(selected)];
  Form2().ShowModal(mode, TForm2Item{selected, row.ItemName, row.Value, row.Analysis});
  // A removal took the row away, or kept it and told why.
  ShowRows();
  MenuPopup();
}

void TStartupManagerPage::Setup1Click() { OpenForm2(TForm2::Mode::General); }

void TStartupManagerPage::DisableItem1Click() { OpenForm2(TForm2::Mode::Remove); }

void TStartupManagerPage::DeleteFile1Click() { manager_.DeleteFile1Click(); }
void TStartupManagerPage::OpenFolder1Click() { manager_.OpenFolder1Click(); }

void TStartupManagerPage::Property1Click() {
  const auto [key, value] = manager_.Property1Click();
  if (!key.empty()) JumpToRegistryKey(key, value);
}

void TStartupManagerPage::ListCommand(int command) {
  switch (command) {
    case IDM_Save: ToolButton4Click(); return;
    case IDM_Refresh: Refresh(); return;
    case IDM_DeleteItem: DisableItem1Click(); return;
    case IDM_AddProgram: ToolButton11Click(); return;
    case IDM_Uninstall: ToolButton30Click(); return;
    case IDM_OnlineSearch: ToolButton37Click(); return;
    case IDM_Setup: Setup1Click(); return;
    case IDM_FileProperty: DeleteFile1Click(); return;
    case IDM_OpenDirectory: OpenFolder1Click(); return;
    case IDM_ViewEntry: Property1Click(); return;
    default: return;
  }
}

}  // namespace tw
