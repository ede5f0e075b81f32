#pragma once
// The Startup page's logic: the list StartupList of every program Windows
// starts by itself (the registry locations of StartupLocations, the run lines
// of Win.ini and System.ini, the two Startup folders) plus the entries the
// user set aside with this page, each judged against the process table; and the
// page's operations: Save (disable and enable by the check boxes), Add
// Program, the item dialog's removal, properties, folders, sorting. Every
// registry value it deletes or writes over is saved into the backups first.
//
// The registry points and their reading are pagekit/StartupPoints.h's, which
// the scan reads too.
//
// Set-aside registry entries live in section "Reg_Startup" of Common.ini as
// "name=command" lines, and beside each, in section "Reg_Startup_Origin"
// under the same key, the exact record: value type, key, name and command,
// then the view ("32-bit" or "64-bit") for a key not of the build's own view.
// The record is what brings an entry back where it came from, with its type,
// whatever its name holds ("=", letter case shared with another entry) and
// whatever its command begins and ends with (the INI reader strips one pair
// of quotes from a plain line). Shortcuts set aside from the Startup folders
// lie in "Bak\" (the user's) and "Bak\Common_Startup\" (all users'), so two
// of the same name never overwrite each other, and are listed unchecked. A
// shortcut the item dialog removes goes into the quarantine.
//
// Beside the run keys, the page lists the other points Windows starts a
// program from: a debugger or an exit monitor set for a program (a row per
// program, named after it), Active Setup's per-user commands, Winlogon's
// notification packages, the DLLs loaded into every program (AppInit_DLLs
// while LoadAppInit_DLLs is 1, AppCertDlls) and the logon values Shell,
// Userinit and Taskman. Shell and Userinit are
// never set aside, since Windows cannot log on without them; one holding
// Windows' own value is shown as such and never removed, and removing a
// changed one of the machine puts Windows' own value back (saved first).
#include <optional>
#include <string>
#include <vector>

#include "common/ListSort.h"
#include "common/Prompter.h"
#include "pagekit/Elevation.h"
#include "pagekit/Quarantine.h"
#include "pagekit/StartupPoints.h"
#include "pagekit/SignerColumn.h"
#include "platform/Platform.h"
#include "routines/Backups.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr char kStartupManagerTitle[] = "Startup Manager";
inline constexpr char kStartupSection[] = "Reg_Startup";
inline constexpr char kStartupOriginSection[] = "Reg_Startup_Origin";
inline constexpr char kStartupSavedText[] = "Current settings have been saved.";
inline constexpr char kStartupRemoveQuestion[] =
    "The deleted item can not be restored any more!Are you sure to remove it? ";
inline constexpr char kAddProgramFilter[] = "Application(*.exe;*.dll)|*.exe;*.dll";
inline constexpr char kUserStartupLocation[] = "Startup Menu";
inline constexpr char kCommonStartupLocation[] = "Common_Startup Menu";
// The analysis of a logon value holding Windows' own.
inline constexpr char kStartupWindowsDefault[] = "(System Process) Windows' own logon value";

// The marker of the Analysis column.
enum class StartupMarker { None, Good, Stop };

enum class StartupSource { Registry, IniFile, UserFolder, CommonFolder };

struct TStartupRow {
  std::string ItemName;
  std::string Value;     // the command the entry starts
  std::string Location;  // the key's full path (with its view's suffix), "Win.ini", "System.ini", "Startup Menu"...
  std::string Analysis;
  StartupMarker Marker = StartupMarker::None;
  bool Checked = true;
  // The program file the command names, whose signer the page shows; found
  // the first time it is asked for (TStartupManager::FileOf), so the fill
  // itself looks at no file for it.
  mutable std::optional<std::string> File;

  // Where the entry lives, for the operations.
  StartupSource Source = StartupSource::Registry;
  bool Disabled = false;  // set aside by this page: in Reg_Startup or in Bak
  RegPlace Key;  // the key of a registry entry, in the view it was found in
  RegType Type = RegType::String;
  std::string StoreKey;  // the key in Reg_Startup of a set-aside registry entry
  // The value's name in the key: the item's name, except where a key per
  // program holds it (the row is then named after the program).
  std::string ValueName;
  // Winlogon's Shell or Userinit: never set aside. WindowsDefault: it holds
  // Windows' own value and is never removed. Removing another one writes
  // Default back, or deletes it when Default is empty (the user's own key,
  // where the machine's value then applies).
  bool LogonValue = false;
  bool WindowsDefault = false;
  std::string Default;
};

// Enabled state of the menu items and tool buttons that need a selected row.
struct TStartupMenuState {
  bool Setup = false;
  bool DeleteItem = false;
  bool FileProperty = false;
  bool OpenDirectory = false;
  bool ViewEntry = false;
  bool OnlineSearch = false;
};

// Analysis of a command against the process table, and its marker: spyware
// and adware, viruses and unknown programs get the stop sign; system
// processes and general software the check mark.
std::string AnalyseStartupCommand(const std::string& command, const std::string& windowsDir,
                                  const SignatureTable& processDb);
StartupMarker MarkerOf(std::string_view analysis);

// A program path as a run value holds it: quoted when it holds a blank.
std::string RunCommandFor(const std::string& path);

class TStartupManager {
 public:
  // `dataPath` is the data folder, ending in a backslash: disabled
  // shortcuts wait in its Bak\ (Bak\Common_Startup for all users'). With
  // `elevation`, a machine-wide value or folder refused for lack of rights is
  // told through it (in the window, with the restart offered).
  TStartupManager(Platform& platform, TBackups& backups, TQuarantine& quarantine, IniFile& ini, std::string dataPath,
                  const SignatureTable& processDb, Prompter& prompter, TElevation* elevation = nullptr);

  std::vector<TStartupRow> StartupList;
  int Selected = -1;
  TStartupMenuState Menu;

  // Refills the list from the system and the set-aside entries.
  void Refresh1Click();
  // The rows' program files, and the rows the signer column's option hides
  // taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool HideSigned(const TSignerColumn& signers);
  const std::string& FileOf(const TStartupRow& row) const;
  // "Save": applies the check boxes. Failures are told in one message;
  // "Current settings have been saved." when everything was applied. A
  // Win.ini or System.ini line is never changed: its unchecked box is told
  // as a failure and checked again.
  void ToolButton4Click();
  // "Add Program": the picked program into the current user's run key.
  void ToolButton11Click();
  // The item dialog's Remove mode on row `row`, after the question; false
  // when the user answered No (the dialog stays open). A removal that failed
  // keeps the row and is told.
  bool RemoveItem(size_t row);
  void PMStartupPopup();
  // "File Property" and "Open Directory" on the selected row.
  void DeleteFile1Click();
  void OpenFolder1Click();
  // "View Entry": for a registry row, the key and value to show in the
  // registry editor (the Windows view jumps there), the key as the editor
  // shows it (a key of the 32-bit view below its WOW6432Node); "" otherwise,
  // after a Startup-folder row's folder was opened.
  std::pair<std::string, std::string> Property1Click();
  // With `signers`, the "Signer" column sorts by the verdicts known.
  void ColumnClick(TListSortState& state, int column, const TextCollation& collation,
                   const TSignerColumn* signers = nullptr);

  // Folders of set-aside shortcuts.
  std::string UserBakFolder() const;
  std::string CommonBakFolder() const;

 private:
  void AddRegistryRows();
  void AddIniRows();
  void AddFolderRows(StartupSource source, bool disabled);
  void AddStoredRows();
  void Analyse();

  // Each returns "" on success, else the failure as the user reads it.
  std::string DisableRegistryEntry(TStartupRow& row);
  std::string EnableRegistryEntry(TStartupRow& row);
  std::string MoveShortcut(TStartupRow& row, bool disable);
  std::string DeleteRegistryValue(const TStartupRow& row);
  // Removal of a logon value: refused for Windows' own, else Windows' own written back.
  std::string RepairLogonValue(TStartupRow& row);
  std::string QuarantineShortcut(const std::string& file);
  // Deletes a set-aside entry's line, then its record; ProfileError when the
  // line stays (its record then stays too).
  void ForgetStoredEntry(const std::string& key);
  void ForgetRecord(const std::string& key);
  // The text of a refused change, noting a refusal of rights.
  std::string ChangeFailure(const std::string& keyPath, RegStatus status);
  // Tells the failures of a Save or a removal.
  void Warn(const std::string& text);
  std::string FolderOf(StartupSource source, bool disabled) const;
  std::string NewStoreKey(const std::string& name) const;

  Platform& platform_;
  TBackups& backups_;
  TQuarantine& quarantine_;
  IniFile& ini_;
  std::string dataPath_;
  const SignatureTable& processDb_;
  Prompter& prompter_;
  TElevation* elevation_;
  // A change since the last Save or removal was refused for lack of rights.
  bool refusedRights_ = false;
};

}  // namespace tw
