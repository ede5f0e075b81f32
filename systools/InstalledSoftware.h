#pragma once
// The installed software page's logic: the list SoftList of the programs
// that registered an uninstaller for all users (in both registry views of a
// 64-bit Windows, each row saying its view), "Uninstall", which runs the
// entry's uninstaller and waits for it, and "Remove Entry", which deletes a
// stale entry after keeping a backup. The Win32 page only shows the rows.
#include <string>
#include <vector>

#include "pagekit/AppContext.h"

namespace tw {

inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kSoftwareColumn[] = "Installed Software";
inline constexpr char kRemoveEntryTitle[] = "Remove Installation Entry";
inline constexpr char kUninstallTitle[] = "Uninstall";
inline constexpr int kSoftwareRowImage = 33;

struct TSoftRow {
  std::string DisplayName;       // caption
  std::string HelpInfo;          // publisher, and "  (" help link ")"
  std::string Version;
  std::string View;              // "64-bit" or "32-bit": the registry view the entry lives in
  std::string RegistryKey;       // full key name, with the view suffix outside the program's own view
  RegPlace Place;                // where the entry lies, for its removal
  std::string UninstallCommand;  // as the entry states it
  int ImageIndex = kSoftwareRowImage;
};

// "Uninstall", "Remove Entry", "Open Directory", "View Entry": all need a row.
struct TSoftMenuState {
  bool RowActions = false;
};

// The command line that runs the uninstaller: the entry's command with its
// environment variables expanded, an unquoted program path holding blanks
// quoted up to the ".exe" that ends the longest path naming a file (so
// Windows cannot start "C:\Program.exe" in its place), and a bare program
// name ("MsiExec.exe", "rundll32") taken from the system folder.
std::string UninstallCommandLine(const std::string& command, FileSystem& files, SystemInfo& system);

class TInstalledSoftware {
 public:
  explicit TInstalledSoftware(TAppContext& context) : context_(context) {}

  std::vector<TSoftRow> SoftList;
  int Selected = -1;  // the highlighted row
  // The first column's caption: "Installed Software (Total N)" after a refresh.
  std::string ColumnCaption = kSoftwareColumn;
  TSoftMenuState Menu;

  // "Refresh": both views, read only; one entry that cannot be read never
  // hides the others.
  void Refresh5Click();
  // Enables the row actions when a row is highlighted.
  void PMSoftPopup();
  // Runs the selected row's uninstaller and waits for it to end (the
  // program's shell keeps the window responsive meanwhile), then refreshes.
  void Uninstall1Click();
  // Asks, then deletes the selected row's entry (its backup kept first); a
  // refused deletion is told to the user.
  void Logon1Click();
  // Opens the folder of the selected row's uninstaller.
  void OpenFolder6Click();
  void SoftListColumnClick(int column);

 private:
  const TSoftRow* SelectedRow() const;
  TAppContext& context_;
};

}  // namespace tw
