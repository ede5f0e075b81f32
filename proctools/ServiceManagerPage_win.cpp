#include "proctools/ServiceManagerPage_win.h"

#include <stdexcept>

#include <shellapi.h>

#include "platform/win32/MessageWait_win.h"
#include "routines/ShellRoutines.h"

namespace tw {

namespace {

enum : int {
  IDM_Refresh = 200,  // ToolButton12 and Refresh2
  IDM_StartService,   // ToolButton13 and StartService1
  IDM_StopService,    // ToolButton14 and StopService1
  IDM_RemoveService,  // ToolButton17 and RemoveService1
  IDM_AutoStart,      // AUTOSTART1
  IDM_DemandStart,    // DEMANDSTART1
  IDM_Disabled,       // DISABLED1
  IDM_Properties,     // a double click or Enter
  IDM_DeleteKey,      // the Delete key: asks, then as RemoveService1
};

// Shared image slots: a server for a running service, a lock for a stopped
// one, the help sign for one that could not be asked.
constexpr int kRunningImage = 18;
constexpr int kStoppedImage = 45;
constexpr int kUnknownImage = 14;
// Beside the analysis: a warning sign for a distrustful program, the shield
// for a system file.
constexpr int kAnalyzeColumn = 5;
constexpr int kDistrustfulImage = 6;
constexpr int kSystemFileImage = 12;
// Distrustful rows are painted on this background (0x00BBGGRR).
constexpr COLORREF kDistrustfulBackground = RGB(192, 220, 192);

TListPageLayout ServiceLayout() {
  TListPageLayout layout;
  layout.columns = {{"Display Name", 100}, {"Description", 300}, {"State", 75},
                  {"Startup", 75},       {"Path", 150},        {"Analyze", 150}, {kSignerCaption, 160}};
  layout.gridLines = true;
  layout.subItemImages = true;
  layout.toolButtons = {
      {IDM_Refresh, "Refresh", "Reload the system service.", SIID_FIND, 24},
      {IDM_StartService, "Start Service", "Start the selected service.", SIID_SERVER, 14},
      {IDM_StopService, "Stop Service", "Stop the selected service.", SIID_LOCK, 48},
      {IDM_RemoveService, "Remove Service", "Remove the selected service.", SIID_DELETE, 31},
  };
  layout.menu = {{IDM_StartService, "&Start Service"}, {IDM_StopService, "Sto&p Service"},
               {IDM_RemoveService, "Remove Service"}, {0, nullptr},
               {IDM_Refresh, "Refresh"},              {0, nullptr},
               {IDM_AutoStart, "Auto_Start"},         {IDM_DemandStart, "Manual_Start"},
               {IDM_Disabled, "Disabled"}};
  layout.deleteCommand = IDM_DeleteKey;
  layout.enterCommand = IDM_Properties;
  return layout;
}

}  // namespace

std::string TServiceListRows::Cell(size_t row, int column) const {
  const TServiceRow& entry = manager_.ServiceList[row];
  switch (column) {
    case 0: return entry.KeyName;
    case 1: return entry.Description;
    case 2: return entry.State;
    case 3: return entry.Startup;
    case 4: return ServicePathText(entry);
    case 5: return WithClaim(entry.Analyze, signers_.Claim(entry.File));
    case 6: return signers_.Cell(entry.File);
    default: return {};
  }
}

int TServiceListRows::Image(size_t row) const {
  switch (manager_.ServiceList[row].Status) {
    case ServiceState::Stopped: return kStoppedImage;
    case ServiceState::Unknown: return kUnknownImage;
    default: return kRunningImage;
  }
}

int TServiceListRows::SubItemImage(size_t row, int column) const {
  if (column != kAnalyzeColumn) return -1;
  return manager_.ServiceList[row].Distrustful ? kDistrustfulImage : kSystemFileImage;
}

TServiceManagerPage::TServiceManagerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, serviceRows_, ServiceLayout()),
      manager_(context.platform, context.services, context.Backups, context.Quarantine, context.HijackList,
               context.Signatures.ProcessDb, context.prompter, &context.Elevation, &context.Signers),
      serviceRows_(manager_, signers_) {
  // The window goes on answering while a start or stop waits.
  manager_.Pause = WaitServingMessages;
  KeepSelectionIn(manager_.Selected);
}

void TServiceManagerPage::Refresh() { Fill(false); }

bool TServiceManagerPage::RunAction(PageAction action) {
  if (action != PageAction::Refresh) return false;
  Fill(true);
  return true;
}

void TServiceManagerPage::Fill(bool verify) {
  // Asked by another page (the hijack scan) while a start or stop waits:
  // the list is not refilled under it, and the asker is told.
  if (manager_.Busy()) throw std::runtime_error("the list is busy: a service is being started or stopped.");
  if (verify)
    manager_.RefreshVerified();
  else
    manager_.Refresh2Click();
  SignersFilled();
  ShowRows();
  MenuPopup();
}

void TServiceManagerPage::Changed() {
  ShowRows();
  MenuPopup();
  frame_.SetHint("Done");
}

void TServiceManagerPage::MenuPopup() {
  manager_.PMServicePopup();
  ApplyMenuState();
}

void TServiceManagerPage::ApplyMenuState() {
  const TServiceMenuState& menu = manager_.Menu;
  for (const int command : {IDM_StartService, IDM_StopService, IDM_RemoveService, IDM_AutoStart, IDM_DemandStart,
                            IDM_Disabled})
    EnableMenuItem(command, menu.Enabled);
  for (const int command : {IDM_StartService, IDM_StopService, IDM_RemoveService})
    EnableToolButton(command, menu.Enabled);
  if (!Menu()) return;
  const auto check = [&](int command, bool on) {
    CheckMenuItem(Menu(), static_cast<UINT>(command), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  };
  check(IDM_AutoStart, menu.AutoChecked);
  check(IDM_DemandStart, menu.ManualChecked);
  check(IDM_Disabled, menu.DisabledChecked);
}

void TServiceManagerPage::ColumnClick(int column) {
  if (manager_.Busy()) return;  // a start or stop holds on to its row
  manager_.ColumnClick(context_.SortState, column, SystemCollation(), &signers_);
  ShowRows();
}

void TServiceManagerPage::StartService1Click() {
  {
    TWaiting waiting(*this, "Waiting for the service to start...");
    manager_.StartService1Click();
  }
  Changed();
}

void TServiceManagerPage::StopService1Click() {
  {
    TWaiting waiting(*this, "Waiting for the service to stop...");
    manager_.StopService1Click();
  }
  Changed();
}

void TServiceManagerPage::RemoveService1Click() {
  {
    TWaiting waiting(*this, "Removing the service...");
    manager_.RemoveService1Click();
  }
  Changed();
}

void TServiceManagerPage::ServiceListDeleteKey() {
  {
    TWaiting waiting(*this, "Removing the service...");
    manager_.ServiceListDeleteKey();
  }
  Changed();
}

void TServiceManagerPage::AUTOSTART1Click() {
  manager_.AUTOSTART1Click();
  Changed();
}

void TServiceManagerPage::DEMANDSTART1Click() {
  manager_.DEMANDSTART1Click();
  Changed();
}

void TServiceManagerPage::DISABLED1Click() {
  manager_.DISABLED1Click();
  Changed();
}

void TServiceManagerPage::ServiceListDblClick() {
  const std::string file = manager_.ServiceListDblClick();
  if (!file.empty()) ShowFileProperties(context_.platform.shell, file);
}

LRESULT TServiceManagerPage::Notify(NMHDR& header) {
  if (header.hwndFrom == List() && header.code == NM_CUSTOMDRAW) {
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      const size_t row = draw.nmcd.dwItemSpec;
      if (row < manager_.ServiceList.size() && manager_.ServiceList[row].Distrustful)
        draw.clrTextBk = kDistrustfulBackground;
      return CDRF_DODEFAULT;
    }
    return CDRF_DODEFAULT;
  }
  return TListPage::Notify(header);
}

void TServiceManagerPage::ListCommand(int command) {
  // A click that arrives while a start or stop waits is refused by the logic;
  // the list is left as it is then.
  if (manager_.Busy()) return;
  switch (command) {
    case IDM_Refresh: Refresh(); return;
    case IDM_StartService: StartService1Click(); return;
    case IDM_StopService: StopService1Click(); return;
    case IDM_RemoveService: RemoveService1Click(); return;
    case IDM_AutoStart: AUTOSTART1Click(); return;
    case IDM_DemandStart: DEMANDSTART1Click(); return;
    case IDM_Disabled: DISABLED1Click(); return;
    case IDM_Properties: ServiceListDblClick(); return;
    case IDM_DeleteKey: ServiceListDeleteKey(); return;
    default: return;
  }
}

}  // namespace tw
