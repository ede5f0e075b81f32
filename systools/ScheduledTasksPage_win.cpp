#include "systools/ScheduledTasksPage_win.h"

#include <shellapi.h>

#include "common/Text.h"

namespace tw {

namespace {

enum : int {
  IDM_Refresh = 200,
  IDM_Disable,
  IDM_Enable,
  IDM_Delete,
};

// Shared image slots, as the Startup page uses them.
constexpr int kStopImage = 7;
constexpr int kGoodImage = 12;
constexpr int kPlainImage = 2;
constexpr int kAnalysisColumn = 6;

TListPageLayout TasksLayout() {
  TListPageLayout layout;
  // Narrow enough that the analysis shows in the window's first size.
  layout.columns = {{"Name", 110}, {"Folder", 110}, {"Command", 150}, {"Triggers", 90},
                    {"Author", 80}, {"State", 55}, {"Analysis", 140}, {kSignerCaption, 150}};
  layout.gridLines = true;
  layout.subItemImages = true;
  layout.toolButtons = {
      {IDM_Refresh, "Refresh", "Reload the scheduled tasks.", SIID_FIND, 24},
      {IDM_Disable, "Disable", "Disable the selected task.", SIID_LOCK, 48},
      {IDM_Enable, "Enable", "Enable the selected task.", SIID_SERVER, 14},
      {IDM_Delete, "Delete", "Delete the selected task (its definition is kept in the backups).", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_Disable, "Disable"}, {IDM_Enable, "Enable"}, {IDM_Delete, "Delete"}, {0, nullptr},
                 {IDM_Refresh, "Refresh"}};
  layout.deleteCommand = IDM_Delete;
  return layout;
}

}  // namespace

std::string TTaskListRows::Cell(size_t row, int column) const {
  const TTaskRow& entry = model_.TaskList[row];
  switch (column) {
    case 0: return ShownName(entry.Name);
    case 1: return ShownName(entry.Folder);
    case 2: return entry.Command;
    case 3: return entry.Triggers;
    case 4: return entry.Author;
    case 5: return entry.State;
    case 6: return WithClaim(entry.Analysis, signers_.Claim(entry.File));
    case 7: return signers_.Cell(entry.File);
    default: return {};
  }
}

int TTaskListRows::Image(size_t row) const {
  const std::string& file = model_.TaskList[row].File;
  const int type = file.empty() ? -1 : frame_.FileTypeImage(file);
  return type >= 0 ? type : kPlainImage;
}

int TTaskListRows::SubItemImage(size_t row, int column) const {
  if (column != kAnalysisColumn) return -1;
  switch (model_.TaskList[row].Marker) {
    case StartupMarker::Stop: return kStopImage;
    case StartupMarker::Good: return kGoodImage;
    default: return -1;
  }
}

TScheduledTasksPage::TScheduledTasksPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, taskRows_, TasksLayout()), model_(context), taskRows_(model_, frame, signers_) {
  KeepSelectionIn(model_.Selected);
}

void TScheduledTasksPage::Refresh1Click() {
  model_.Refresh1Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TScheduledTasksPage::DisableTask1Click() {
  model_.DisableTask1Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TScheduledTasksPage::EnableTask1Click() {
  model_.EnableTask1Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TScheduledTasksPage::DeleteTask1Click() {
  model_.DeleteTask1Click();
  SignersFilled();
  ShowRows();
  ApplyMenuState();
}

void TScheduledTasksPage::SelectionChanged(int) { ApplyMenuState(); }

void TScheduledTasksPage::ApplyMenuState() {
  const bool selected = model_.Selected >= 0 && static_cast<size_t>(model_.Selected) < model_.TaskList.size();
  const bool enabled = selected && model_.TaskList[static_cast<size_t>(model_.Selected)].Enabled;
  for (const int command : {IDM_Disable, IDM_Enable, IDM_Delete}) {
    const bool on = command == IDM_Disable ? enabled : command == IDM_Enable ? selected && !enabled : selected;
    EnableToolButton(command, on);
    EnableMenuItem(command, on);
  }
}

void TScheduledTasksPage::ListCommand(int command) {
  switch (command) {
    case IDM_Refresh: Refresh1Click(); return;
    case IDM_Disable: DisableTask1Click(); return;
    case IDM_Enable: EnableTask1Click(); return;
    case IDM_Delete: DeleteTask1Click(); return;
    default: return;
  }
}

}  // namespace tw
