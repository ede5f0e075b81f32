#pragma once
// The Service Manager page's logic: the list ServiceList of the Win32
// services with description, state, start type, program path and a verdict
// on the program ("Windows System File" when it belongs to Windows by
// IsWindowsSystemFile, judged again as its signature's verdict comes in, and
// the process table does not list it as spyware or a virus, else
// "Distrustful File", which also goes into the hijack list), and the page's
// operations: start, stop, start-type changes and removal.
//
// A service run by the shared host (svchost.exe) is the DLL its key names
// in "ServiceDll" (under "Parameters", or in the key itself as older
// services keep it): the row shows the DLL after the host's command and is
// judged by the DLL, since the host is Windows' own whatever it loads. An
// unsigned DLL of the Windows folder that names no maker counts as Windows'
// own, as the system's files under Wine name none.
//
// Starts and stops wait boundedly (proctools/ServiceControl.h) through the
// page's pause, which keeps the window answering; while one runs the page
// takes no other operation. Failures, refusals and time-outs are told.
//
// Removal stops the service, saves its registry key into the backups, and
// deletes it through the service control manager; no backup, no change. Its
// program file goes into the quarantine unless another service runs it too
// or it is a Windows system file; for a service of the shared host that file
// is its DLL, never the host.
#include <string>
#include <vector>

#include "common/ListSort.h"
#include "common/Prompter.h"
#include "pagekit/Elevation.h"
#include "pagekit/HijackList.h"
#include "pagekit/Quarantine.h"
#include "pagekit/SignerColumn.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "proctools/ServiceControl.h"
#include "routines/Backups.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr char kServiceManagerTitle[] = "Service Manager";
inline constexpr char kServicesKeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\";
inline constexpr char kSystemFileText[] = "Windows System File";
inline constexpr char kDistrustfulFileText[] = "Distrustful File";
inline constexpr char kSystemServiceText[] = "System Service";
inline constexpr char kRemoveServiceTitle[] = "Remove Service";
inline constexpr char kSystemServiceWarning[] = "The selected item is a system service.Do not remove it.";
inline constexpr char kRemoveServiceQuestion[] = "Are you sure to remove this service?";
// The hijack list's image for its "System Service" rows.
inline constexpr int kSystemServiceHijackImage = 7;

struct TServiceRow {
  std::string KeyName;  // the caption: every operation takes the name from here
  std::string Description;
  std::string State;    // "Running", "Stopped", or "Unknown" when it could not be asked
  std::string Startup;  // StartTypeText
  std::string Path;     // ImagePath upper-cased, %SYSTEMROOT% expanded
  // The DLL a service of the shared host runs, expanded and upper-cased; ""
  // for a service that runs its own program.
  std::string ServiceDll;
  std::string Analyze;
  ServiceState Status = ServiceState::Unknown;
  bool Distrustful = false;
  std::string File;  // the program file Path names
};

// Enabled state of the items that need a selected row, and the check marks
// of the start-type items.
struct TServiceMenuState {
  bool Enabled = false;
  bool AutoChecked = false;
  bool ManualChecked = false;
  bool DisabledChecked = false;
};

// The Path column: the command, then " -> " and the service DLL where there is one.
std::string ServicePathText(const TServiceRow& row);

// "Boot_Start", "System_Start", "Auto_Start", "Manual_Start", "Disabled",
// "Unknown" for any other value.
std::string StartTypeText(uint32_t start);

class TServiceManager {
 public:
  // With `elevation`, a change the service manager refuses for lack of
  // rights is told through it (in the window, with the restart offered).
  // `processDb` is the process table the programs and DLLs are looked up in.
  // With `signers`, a program's signature decides whether it belongs to
  // Windows: the fill takes the verdicts known, a removal verifies.
  TServiceManager(Platform& platform, Services& services, TBackups& backups, TQuarantine& quarantine,
                  THijackList& hijackList, const SignatureTable& processDb, Prompter& prompter,
                  TElevation* elevation = nullptr, TSignerCache* signers = nullptr);

  std::vector<TServiceRow> ServiceList;
  int Selected = -1;
  TServiceMenuState Menu;
  // How a start or stop waits (the window's pump; nothing in tests) and for
  // how long at most.
  ServicePause Pause;
  std::chrono::milliseconds WaitLimit = kServiceWaitLimit;

  // True while a start, stop or removal waits: every operation is refused
  // then, so a click during the wait cannot run a second one.
  bool Busy() const { return busy_; }

  // Rebuilds the list; appends the distrustful services to the hijack list.
  // The window's fill judges by the verdicts known and again as they come
  // in; a fill that no window watches (the hijack scan, the console) has
  // each file verified here first, so its hijack rows are right at once.
  void Refresh2Click() { Fill(false); }
  void RefreshVerified() { Fill(true); }
  // The rows' program files; and the verdicts known now taken in: each row
  // judged again (one that turns distrustful joins the hijack list, one
  // that turns out Windows' own leaves it), the
  // rows the column's option hides taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool TakeVerdicts(const TSignerColumn& signers);
  void StartService1Click();
  void StopService1Click();
  void RemoveService1Click();
  // The Delete key in the list: a key pressed by a slip must not remove a
  // service, so it asks first (kRemoveServiceQuestion), then removes as
  // "Remove Service" does. A system service gets its warning unasked.
  void ServiceListDeleteKey();
  void AUTOSTART1Click() { SetStartType(ServiceStartType::Auto); }
  void DEMANDSTART1Click() { SetStartType(ServiceStartType::Manual); }
  void DISABLED1Click() { SetStartType(ServiceStartType::Disabled); }
  void PMServicePopup();
  // The program file of the selected row, for its property sheet; "" for none.
  std::string ServiceListDblClick() const;
  // With `signers`, the "Signer" column sorts by the verdicts known.
  void ColumnClick(TListSortState& state, int column, const TextCollation& collation,
                   const TSignerColumn* signers = nullptr);

 private:
  const TServiceRow* SelectedRow() const;
  void Fill(bool verify);
  // Distrustful and Analyze from the verdict known for its program (with
  // `verify`, verified now where not known).
  void Judge(TServiceRow& row, bool verify = false);
  void StartOrStop(bool start);
  void SetStartType(ServiceStartType type);
  // The program file a row runs, as a path.
  std::string ProgramOf(const TServiceRow& row);
  // The file a row is judged by and removal quarantines: its DLL, else its program.
  std::string FileOf(const TServiceRow& row);
  std::string ReadServiceDll(RegistryKey& serviceKey, const std::string& keyName, const std::string& program);
  bool IsDistrustful(const std::string& file, bool serviceDll, const std::optional<TSignature>& signature);
  // After the service is gone: its file (`noun`: "program" or "DLL") into
  // the quarantine, when that is safe.
  void QuarantineProgram(const std::string& keyName, const std::string& file, const char* noun, bool shared);
  void Tell(const std::string& text, const std::string& caption, PromptIcon icon = PromptIcon::Warning);
  // A failed change; `refused`: for lack of rights.
  void TellFailure(const std::string& text, const std::string& caption, bool refused);

  Platform& platform_;
  Services& services_;
  TBackups& backups_;
  TQuarantine& quarantine_;
  THijackList& hijackList_;
  const SignatureTable& processDb_;
  Prompter& prompter_;
  TElevation* elevation_;
  TSignerCache* signers_;
  bool busy_ = false;
};

}  // namespace tw
