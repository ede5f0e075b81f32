#pragma once
// The browser add-on page's logic: the list IEBHOList of the browser's
// ActiveX controls, helper objects and tool-button programs, each with its
// file and the class-identifier table's verdict; switching an add-on off and
// on through the browser's own per-user switch; removing one (its server
// unregistered by the system's tool, then its class and download keys
// deleted after a backup). The machine-wide keys are read in both views
// where 64-bit Windows keeps them apart, and a removal acts in the view of
// its row. Every listing also feeds the hijack list.
#include <optional>
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/SignerColumn.h"

namespace tw {

inline constexpr char kHelperObjectsTitle[] = "BHO/Browser ActiveX";
inline constexpr char kActiveXControl[] = "IE ActiveX Control";
inline constexpr char kAssistantActiveX[] = "IE Assistant ActiveX";
inline constexpr char kExtensionProgram[] = "IE Extension Program";
inline constexpr char kHelperObjectHijack[] = "Browser Help Object";
inline constexpr char kRemoveAddOnQuestion[] =
    "You are about to remove the selected BHO item,it can not be restored once you remove it.We advise you to "
    "disable it rather than remove before you make sure what it is.Are you sure to remove it?";
inline constexpr char kCannotRemoveActiveX[] = "Can not remove this ActiveX.";
inline constexpr char kCannotFindActiveX[] = "Can not find ActiveX files.";

// Images of the shared list.
inline constexpr int kAddOnImage = 3;
inline constexpr int kExtensionProgramImage = 8;
inline constexpr int kHelperObjectHijackImage = 15;

struct TAddOnRow {
  std::string Name;      // caption
  std::string Kind;      // "State" column: one of the three kinds above
  std::string FilePath;  // as the registry holds it
  std::string Analysis;  // "Item Type": the class-identifier table's verdict
  std::string ClassId;   // hidden column, in braces as the key is named
  int ImageIndex = kAddOnImage;
  // The class key below HKEY_LOCAL_MACHINE in the view the add-on was found
  // in; a row of the other view shows that view's suffix after its name.
  RegPlace Key;
  // The server's file FilePath names, for its signature; found the first
  // time it is asked for (THelperObjects::FileOf).
  mutable std::optional<std::string> File = {};
};

// What the menu, the "Remove Item" button and the panel below the list show.
struct TAddOnMenuState {
  bool RowActions = false;  // the enable item, removal, properties, folder and the radio buttons
  std::string StateCaption = "State:";
  std::string EnableCaption = "&Enable";
  bool OffersDisable = true;  // what the enable item does
  bool EnableChecked = false;
  bool DisableChecked = false;
  std::string ClassIdLabel;  // Label68
};

class THelperObjects {
 public:
  explicit THelperObjects(TAppContext& context) : context_(context) {}

  std::vector<TAddOnRow> IEBHOList;
  int Selected = -1;  // the highlighted row
  TAddOnMenuState Menu;

  // "Refresh": the statistics keys, or the fallback places when they give no
  // add-on; reads only, never makes a key. Appends one hijack row per add-on.
  // While a removal waits for the registration tool (which keeps the window
  // answering), the list is not refilled: BusyError says so.
  void Refresh7Click();
  // The rows' server files, and the rows the signer column's option hides
  // taken out (true when any went).
  std::vector<std::string> SignerFiles() const;
  bool HideSigned(const TSignerColumn& signers);
  const std::string& FileOf(const TAddOnRow& row) const;
  // A removal is waiting for the registration tool.
  bool Busy() const { return removing_; }
  // Captions of the first two columns, with the count once the list is built.
  std::string ColumnCaption(int column) const;
  // The menu opens or the list is clicked: the state of the selected add-on.
  void PMBHOPopup();
  // The enable item: does what it offers for the selected add-on, then rebuilds.
  void Enable1Click();
  // "Enable" and "Disable": switch the selected add-on without rebuilding.
  void RadioButton3Click();
  void RadioButton4Click();
  // "Remove": true when the server was unregistered ("Done" for the status
  // bar). The class and download keys are saved into the backups before the
  // server runs (it deletes its own keys as it unregisters), then whatever
  // is left of them is deleted. A key the user may not change or a backup
  // that cannot be made stops the removal before anything happens; a failed
  // unregistering or a refused deletion is told. A server this run may not
  // run (an elevated run and a library a standard user could change,
  // MayRunServer) is not run: the user is asked whether to remove the
  // entries alone, and true means they went.
  bool Remove1Click();
  void FilePoperty4Click();
  void OpenFolder3Click();
  // With `signers`, the "Signer" column sorts by the verdicts known.
  void IEBHOListColumnClick(int column, const TSignerColumn* signers = nullptr);

  // The row's file with every environment variable in it expanded
  // (%SystemRoot%, %ProgramFiles%, %CommonProgramFiles%...), as the system
  // expands the server's path when it loads it.
  std::string ExpandedPath(const std::string& path) const;

 private:
  const TAddOnRow* SelectedRow() const;
  void ShowState(const TAddOnRow& row);
  // Writes or deletes the per-user switch; false (told to the user) when refused.
  bool SwitchOff(const TAddOnRow& row);
  bool SwitchOn(const TAddOnRow& row);
  void Tell(const std::string& text);
  // A key that could not be changed; a refusal for lack of rights offers the
  // restart as administrator.
  void TellChangeFailure(const RegPlace& key, RegStatus status);
  void Fill();
  // Each of the keys that exists saved into the backups; false (told) when one may not be changed or cannot be saved.
  bool SaveKeys(const std::vector<RegPlace>& keys, const std::string& what);

  TAppContext& context_;
  bool built_ = false;
  bool removing_ = false;
};

}  // namespace tw
