#pragma once
// The shell extensions page's logic: the list ShellList of the verbs and
// context-menu handlers that Explorer adds to its menus for files, the
// Recycle Bin, folders and drives, and "Remove", which deletes the selected
// entry's key (after keeping a backup). The Win32 page only shows the rows.
#include <optional>
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/SignerColumn.h"

namespace tw {

inline constexpr char kShellExtensionsTitle[] = "Shell Extensions";
inline constexpr char kDoNotRemoveMark[] = " (Default setting,do not remove!)";

struct TShellRow {
  std::string Type;      // caption: the group, "All File(Shell)"...
  std::string ItemName;  // the verb's text or the handler's name
  std::string Value;     // the verb's command or the handler's class id
  std::string Key;       // the entry's key below HKEY_CLASSES_ROOT, as "\*\shell\open"
  int ImageIndex = -1;
  // The program file the verb's command names, or the handler's server;
  // found the first time it is asked for (TShellExtensions::FileOf).
  mutable std::optional<std::string> File = {};
};

class TShellExtensions {
 public:
  explicit TShellExtensions(TAppContext& context) : context_(context) {}

  std::vector<TShellRow> ShellList;
  int Selected = -1;  // the highlighted row

  // "Refresh": the seven groups, read without changing anything.
  void ToolButton32Click();
  // "Remove": the selected row's key with all its subkeys, kept in the
  // backups first; a refused deletion is told to the user. Refreshes in any case.
  void ToolButton33Click();
  // The rows' program files, and the rows the signer column's option hides
  // taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool HideSigned(const TSignerColumn& signers);
  // A click on a column header: the "Signer" column sorts by the verdicts
  // known; the others keep the order of the registry.
  void ColumnClick(int column, const TSignerColumn& signers);
  const std::string& FileOf(const TShellRow& row) const;

 private:
  TAppContext& context_;
};

}  // namespace tw
