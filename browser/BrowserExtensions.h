#pragma once
// The browser extensions page's logic: the list IEExList of the browser's
// context-menu entries, toolbars and tool buttons (read by TIESweeper), and
// the removal of the ticked rows, each by its kind: a menu entry's or a
// button's key deleted, a toolbar's server unregistered by the system's
// tool, or its value deleted when the server file is gone. Every deletion
// is backed up first; a row leaves the list only when its removal worked.
// Every listing also feeds the hijack list.
#include <optional>
#include <string>
#include <vector>

#include "browser/IESweeper.h"
#include "pagekit/AppContext.h"
#include "pagekit/SignerColumn.h"

namespace tw {

inline constexpr char kBrowserExtensionsTitle[] = "Browser Extensions";
inline constexpr char kMenuExtensionType[] = "IE Extend Popup Menu";
inline constexpr char kToolbarType[] = "IE ToolBar";
inline constexpr char kToolButtonType[] = "IE Tool Button";
inline constexpr char kNoClassId[] = "---";
inline constexpr int kExtensionHijackImage = 25;
inline constexpr char kRemoveToolbarEntriesQuestion[] =
    "Remove the toolbar's registry entries anyway? They are saved in the backups first.";

struct TExtensionRow {
  std::string ItemName;
  std::string ClassId;   // "---" for a context-menu entry
  std::string FilePath;  // the menu target, the toolbar's short server path, the button's "HotIcon"
  std::string ItemType;  // one of the three kinds above
  bool Checked = false;
  // A menu entry's or a button's key, or the toolbars' key (the toolbar is
  // its value named ClassId), in the view it was found in; a row of the
  // other view shows that view's suffix after its name.
  RegPlace Key;
  // The program file whose signer the page shows: a toolbar's server, a
  // menu entry's target when that is a program; "" for a button, whose path
  // is its icon. Found the first time it is asked for
  // (TBrowserExtensions::FileOf).
  mutable std::optional<std::string> File = {};
};

class TBrowserExtensions {
 public:
  explicit TBrowserExtensions(TAppContext& context);

  TIESweeper MySweeper;
  std::vector<TExtensionRow> IEExList;
  int Selected = -1;  // the highlighted row

  // "Refresh": menu entries, toolbars, tool buttons, in this order; reads
  // only. BusyError while a removal waits for the registration tool.
  void Refresh6Click();
  // The rows' program files, and the rows the signer column's option hides
  // taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool HideSigned(const TSignerColumn& signers);
  const std::string& FileOf(const TExtensionRow& row) const;
  // A removal is going on (it may wait for the registration tool, with the
  // window answering).
  bool Busy() const { return removing_; }
  void SelectAll1Click();
  void UnSelectAll1Click();
  // "Delete Items": the ticked rows, from the last to the first. A failure
  // is told to the user and its row stays; the list is not read again. A
  // toolbar with a server has its value and class saved into the backups,
  // then the server unregistered; a key the user may not change stops that
  // row before the server runs. The toolbar counts as removed when its value
  // is gone, whatever the tool answered; while it stays, the user is warned
  // and may remove the value and the class without the server. A server an
  // elevated run may not run (MayRunServer) is not run: the user may remove
  // the entries alone instead.
  void DeleteItems1Click();
  // The row's file as a path (its command or icon reference normalised).
  std::string RowFile(const TExtensionRow& row) const;
  void FilePoperty3Click();
  void F1Click();
  // With `signers`, the "Signer" column sorts by the verdicts known.
  void IEExListColumnClick(int column, const TSignerColumn* signers = nullptr);

 private:
  void AddMenuExtensionRow(const std::string& menuText, const std::string& target);
  void AddToolbarRow(const std::string& classId, RegView view);
  void AddToolButtonRow(const std::string& classId, RegView view);
  bool Remove(const TExtensionRow& row);
  bool SaveToolbar(const TExtensionRow& row, const std::string& what);
  // The toolbar's value is still there.
  bool ToolbarPresent(const TExtensionRow& row);
  // The toolbar's value and its class deleted (saved before by SaveToolbar);
  // false (told) when either stays.
  bool RemoveToolbarEntries(const TExtensionRow& row);
  // A Yes/No question; true for Yes.
  bool Ask(const std::string& question);
  void Tell(const std::string& text);
  // A key that could not be changed; a refusal for lack of rights offers the
  // restart as administrator.
  void TellChangeFailure(const RegPlace& key, RegStatus status);

  TAppContext& context_;
  bool removing_ = false;
};

}  // namespace tw
