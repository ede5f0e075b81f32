#pragma once
// The scheduled tasks page's logic: the list TaskList of every task the
// Task Scheduler holds, hidden ones too, each with what it runs, what starts
// it and the analysis the Startup page gives a command, plus the warnings a
// task earns of its own (a missing program, a hidden task, a program in a
// folder standard users may change, a script host or PowerShell told to run
// an encoded command); and the operations Disable, Enable and Delete. A
// deletion saves the task's definition into the backups first, so `backups
// restore` registers it again; Windows' own tasks (below "\Microsoft\") are
// listed like the rest, and deleting one asks twice.
#include <map>
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/TaskActions.h"
#include "platform/TaskDefinition.h"
#include "systools/StartupManager.h"

namespace tw {

inline constexpr char kScheduledTasksTitle[] = "Scheduled Tasks";
inline constexpr char kMissingFileWarning[] = "Missing file";
inline constexpr char kHiddenTaskWarning[] = "Hidden task";
inline constexpr char kWritableFolderWarning[] = "Runs from a user-writable folder";
inline constexpr char kEncodedCommandWarning[] = "Script host or PowerShell with an encoded command";
inline constexpr char kDamagedDefinitionWarning[] = "Damaged definition";

struct TTaskRow {
  std::string Name;
  std::string Folder;    // "\" or "\Microsoft\Windows\Defrag"
  std::string Command;   // each action: program and arguments, or the COM handler and its server
  std::string Triggers;  // "At logon", "Daily 09:00", "Every 15 minutes" ...
  std::string Author;
  std::string State;     // "Enabled", "Disabled", "Running", "Unknown"
  std::string Analysis;  // the verdict on the first program, then the warnings
  StartupMarker Marker = StartupMarker::None;

  std::string Path;  // the task's full path
  std::string File;  // the program file the first action runs, as found; "" for none
  std::string Xml;   // the definition as listed, which a deletion saves first
  bool Enabled = true;
  bool WindowsTask = false;  // below "\Microsoft\"
};

// The summary of one trigger: "At logon", "At start-up", "Daily 09:00",
// "Weekly Monday, Friday 18:00",
// "Every 3 days 09:00", "Once 2024-01-31 09:00", "Every 15 minutes" (a
// one-time trigger repeated), "At logon, every hour"; " (disabled)" after a
// trigger that is off.
std::string TriggerSummary(const TaskTrigger& trigger);
// Whether a program and its arguments run a script host (wscript, cscript,
// mshta) or PowerShell with an encoded command (-EncodedCommand, -enc, -e ...).
bool RunsScriptHostOrEncodedCommand(const std::string& file, const std::string& arguments);

class TScheduledTasks {
 public:
  explicit TScheduledTasks(TAppContext& context) : context_(context), programs_(context.platform.registry, context.platform.files, context.platform.system) {}

  std::vector<TTaskRow> TaskList;
  int Selected = -1;

  // "Refresh": every task, read without changing anything. A Task Scheduler
  // that cannot be reached leaves the list empty and says why.
  void Refresh1Click();
  // The rows' program files, and the rows the signer column's option hides
  // taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool HideSigned(const TSignerColumn& signers);
  // A click on a column header: the "Signer" column sorts by the verdicts
  // known; the others keep the order of the listing.
  void ColumnClick(int column, const TSignerColumn& signers);
  // "Disable" / "Enable" on the selected task; a refusal is told. Refreshes.
  void DisableTask1Click() { SetEnabled(false); }
  void EnableTask1Click() { SetEnabled(true); }
  // "Delete": after the question (twice for one of Windows' own tasks), the
  // definition saved into the backups, then the task deleted. A task whose
  // definition cannot be saved is not deleted. Refreshes.
  void DeleteTask1Click();

 private:
  const TTaskRow* SelectedRow() const;
  void SetEnabled(bool enabled);
  void TellFailure(const TaskError& error, const std::string& text);
  TTaskRow RowOf(const RegisteredTask& task);
  void Analyse(TTaskRow& row, const TaskDefinition& definition);
  bool WritableFolder(const std::string& folder);

  TAppContext& context_;
  TTaskPrograms programs_;
  std::map<std::string, bool> writable_;  // lower-cased folder -> open to standard users
};

}  // namespace tw
