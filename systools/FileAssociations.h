#pragma once
// The file associations page's logic: the list FileSList of the open
// commands of twenty file types (row i is the tables' index i), the eleven
// system types judged against their default commands, "Restore Defaults"
// and "Custom Set...". The program, batch, screen-saver and help types whose
// command differs from the default are reported to the hijack list. The
// Win32 page only shows the rows.
#include <string>
#include <vector>

#include "pagekit/AppContext.h"

namespace tw {

inline constexpr char kAssociationsTitle[] = "File Associations";
inline constexpr char kAllRight[] = "All Right";
inline constexpr char kDistrustful[] = "Distrustful setting.Be careful !";
inline constexpr char kOwnVerdict[] = "On Your Own Verdict";
// A type without an open command, and one whose command cannot be read:
// neither is a hijack.
inline constexpr char kNotSet[] = "No open command set";
inline constexpr char kUnreadable[] = "Unreadable: the setting could not be read";
inline constexpr char kSystemAssociation[] = "System Association";

// Images of the shared list: the verdict markers and the hijack list's row.
inline constexpr int kHazardMarker = 6;
inline constexpr int kRightMarker = 12;
inline constexpr int kInfoMarker = 8;
inline constexpr int kAssociationImage = 28;

inline constexpr int kAssocTypeCount = 20;
inline constexpr int kAssocDefaultCount = 11;

struct TAssocRow {
  std::string Name;      // the class key's default value, else the class name
  std::string Command;   // the open command
  std::string Analysis;  // the verdict
  int Marker = kInfoMarker;
};

// "Restore Defaults" for the types with a default (rows 0 to 10), "Custom
// Set..." for the others; the file items for any row.
struct TAssocMenuState {
  bool RestoreDefaults = false;
  bool CustomSet = false;
  bool FileItems = false;
};

class TFileAssociations {
 public:
  explicit TFileAssociations(TAppContext& context) : context_(context) {}

  std::vector<TAssocRow> FileSList;
  int Selected = -1;  // the highlighted row, which is also the tables' index
  TAssocMenuState Menu;

  // "Refresh": the twenty types, read without creating keys; the hijack
  // list gets a row for every distrustful program type.
  void Refresh4Click();
  void PMFileAssPopup();
  // Writes the selected type's default command (after keeping a backup of
  // the command there), then refreshes; a refusal is told to the user.
  void Reset1Click();
  // Asks for a program and makes it the selected media or document type's
  // open command: the path in double quotes, then " %1".
  void SetFile1Click();
  void FilePoperty2Click();
  void FileFolder1Click();
  // "HKEY_CLASSES_ROOT" followed by the selected row's command key.
  std::string SelectedKeyName() const;

 private:
  void WriteCommand(const std::string& command);
  TAppContext& context_;
};

}  // namespace tw
