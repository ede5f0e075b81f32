#include "proctools/ActivePortsPage_win.h"

#include <shellapi.h>

namespace tw {

namespace {

enum : int {
  IDM_Refresh = 200,  // ToolButton3
};

// The name worker's news: host names have arrived.
constexpr UINT kHostNamesArrived = WM_APP + 41;

// Shared image slots: a connection for TCP rows, the network for UDP ones.
constexpr int kTcpImage = 40;
constexpr int kUdpImage = 17;

// How long a listing waits for host names before it shows its rows: a
// moment in the window (the rest come in as they arrive), longer for the
// console program, which prints the rows once.
constexpr std::chrono::milliseconds kWindowNameWait{150};
constexpr std::chrono::milliseconds kConsoleNameWait{5000};

TListPageLayout PortLayout() {
  TListPageLayout layout;
  layout.columns = {{"Description", 290}, {"Protocol", 55}, {"Port", 50},          {"Remote Address", 100},
                    {"Remote Port", 75},  {"State", 80},    {"Owning Process", 140}};
  layout.gridLines = true;
  layout.toolButtons = {{IDM_Refresh, "Refresh", "Refresh the active ports.", SIID_FIND, 24}};
  return layout;
}

}  // namespace

std::string TPortListRows::Cell(size_t row, int column) const {
  const TPortRow& entry = ports_.PortList[row];
  switch (column) {
    case 0: return entry.Description;
    case 1: return entry.Protocol;
    case 2: return entry.Port;
    case 3: return entry.RemoteAddress;
    case 4: return entry.RemotePort;
    case 5: return entry.State;
    case 6: return entry.Owner;
    default: return {};
  }
}

int TPortListRows::Image(size_t row) const { return ports_.PortList[row].Protocol == "UDP" ? kUdpImage : kTcpImage; }

TActivePortsPage::TActivePortsPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, portRows_, PortLayout()),
      ports_(context.netTables, context.nameLookup, context.processes, context.Signatures.PortDb,
             [this] {
               // On the worker: only the message, which a gone window drops.
               if (HWND window = notify_.load()) PostMessageA(window, kHostNamesArrived, 0, 0);
             }),
      portRows_(ports_) {}

void TActivePortsPage::CreateControls() {
  TListPage::CreateControls();
  notify_.store(hwnd_);
}

void TActivePortsPage::Refresh() {
  if (ports_.Busy()) return;
  ports_.ListActivePorts();
  ports_.WaitForHostNames(Built() ? kWindowNameWait : kConsoleNameWait);
  ports_.ApplyHostNames();
  ShowRows();
}

void TActivePortsPage::ListCommand(int command) {
  if (command == IDM_Refresh) Refresh();
}

void TActivePortsPage::ColumnClick(int) {
  ports_.PortListColumnClick(SystemCollation());
  ShowRows();
}

bool TActivePortsPage::Message(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != kHostNamesArrived) return false;
  if (ports_.ApplyHostNames()) ShowRows();
  result = 0;
  return true;
}

}  // namespace tw
