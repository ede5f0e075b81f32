#pragma once
// The "Browser Add-ons" page as data: one row per extension per profile of
// every Chromium-family browser and Firefox the user has, read from the
// profiles' own files (the extension settings of "Secure Preferences" and
// "Preferences", each extension's manifest.json with its locale names;
// Firefox's extensions.json), with how each came to be installed and the
// signals that make one worth a look:
//
//   "Policy forced"                a policy installs it (its force list, or
//                                  the install location says so)
//   "Installed by another program" named for the browser in the registry or
//                                  by an external file, not by the user
//   "Unpacked"                     loaded from a folder, outside the store's
//                                  checks
//   "Not from the store"           a packed extension the store did not give
//   "Broad permissions"            access to every site, or one of the
//                                  permissions that reach beyond a page
//                                  (web requests, proxy, native programs,
//                                  other extensions, the debugger)
//
// The browsers' policy keys and the keys other programs name extensions in
// are read below both HKEY_LOCAL_MACHINE (both views where they are kept
// apart) and HKEY_CURRENT_USER. A profile whose files cannot be read is a row
// that says why.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/BrowserProfiles.h"
#include "pagekit/AppContext.h"
#include "pagekit/PageText.h"

namespace tw {

inline constexpr char kBrowserAddOnsTitle[] = "Browser Add-ons";
inline constexpr char kNoBrowserFound[] = "No supported browser was found.";
inline constexpr char kAddOnUnreadable[] = "Unreadable";
inline constexpr char kAddOnBlocked[] = "Blocked";

inline constexpr char kPolicyForced[] = "Policy forced";
inline constexpr char kByAnotherProgram[] = "Installed by another program";
inline constexpr char kUnpacked[] = "Unpacked";
inline constexpr char kNotFromStore[] = "Not from the store";
inline constexpr char kBroadPermissions[] = "Broad permissions";

struct TBrowserAddOnRow {
  std::string Browser;
  std::string Profile;
  std::string Name;  // the manifest's name with its locale message resolved; for a profile that could not be read, why
  std::string Id;
  std::string Version;
  std::string State;        // "Enabled", "Disabled", kAddOnBlocked, or kAddOnUnreadable
  std::string Installed;    // how: "Store", "Unpacked", "Another program", "Policy", "Built in", "Command line"
  std::string Permissions;  // short: "all sites, webRequest, proxy"
  std::string Analysis;     // the signals above, ", " between them
  std::string Folder;       // the extension's folder (Firefox: its file), where known
  std::string ProfileFolder;  // the profile's folder, ending in "\"
  const TBrowserKind* Kind = nullptr;
};

// What a manifest's permissions come to on the list: every site's access
// shown as "all sites", the rest by name, each once, in the manifest's order.
struct TPermissionSummary {
  std::string Text;
  bool Broad = false;
};
TPermissionSummary SummarizePermissions(const std::vector<std::string>& permissions);

class TBrowserAddOns {
 public:
  explicit TBrowserAddOns(TAppContext& context) : context_(context) {}

  static std::vector<std::string> Columns() {
    return {"Browser", "Profile", "Name", "ID", "Version", "State", "Installed", "Permissions", "Analysis"};
  }

  // "Refresh": every browser's profiles again. Notice is kNoBrowserFound
  // when there is none, else "".
  void ListAddOns();
  // The list as ListAddOns reads it, made apart from any page's rows, so a
  // worker can read it while the page shows the rows it has; then Take.
  struct TListing {
    std::vector<TBrowserAddOnRow> Rows;
    std::string Notice;
  };
  static TListing ReadListing(TAppContext& context);
  void Take(TListing listing);
  // The rows of one profile, added to the list.
  void ListProfile(const TBrowserProfile& profile);

  // "Open Directory": the highlighted extension's folder, when it is one.
  void OpenFolder();

  // "Remove": after the question, the highlighted extension is taken away
  // so that it stays away: every policy entry and registry key that
  // installs it is deleted, and the browser's block list names it (the
  // machine's policy when run as administrator, else the user's, which
  // Windows lets only an administrator change: then the user is told). All
  // of that is saved first as one backup, whose restore undoes the whole
  // removal, the block too. Firefox's add-on file goes into the
  // quarantine. Refused while the browser runs (the user is told to close
  // it), for a browser without policies (the user is told to remove it in
  // the browser), and for rows of unreadable profiles. The list is read
  // again after. True when all of it was done.
  bool RemoveSelected();

  // "Enable" / "Disable": the highlighted add-on switched on or off where
  // the browser lets another program do so. Firefox keeps the switch in the
  // profile's extensions.json, which it does not sign: while Firefox is
  // closed (refused, naming its program, while it runs) the add-on's
  // "userDisabled" and "active" are set and nothing else of the file
  // changes, the file saved in the backups first and replaced whole. The
  // Chromium family signs the settings that hold it, and distrusts them
  // once another program edits them: the user is told so and, on a yes,
  // the browser opens its own extensions page for the profile at the
  // add-on. The list is read again after a change, the add-on still
  // highlighted. True when it was switched (or the page was opened).
  bool SwitchSelected(bool enable);
  // Whether the highlighted row is an add-on that can be switched.
  bool CanSwitchSelected() const;

  std::vector<TBrowserAddOnRow> AddOnList;
  int Selected = -1;
  std::string Notice;

  TPageText Text() const;

 private:
  // The extension ids a browser's policies force, those other programs
  // name for it in the registry, and those its block list names: read once
  // per browser and list, whatever its number of profiles.
  struct TRegistryLists {
    std::set<std::string> Forced, Named, Blocked;
  };
  const TRegistryLists& ListsOf(const TBrowserKind& kind);
  std::set<std::string> PolicyForced(const TBrowserKind& kind);
  std::set<std::string> NamedByPrograms(const TBrowserKind& kind);
  std::set<std::string> Blocked(const TBrowserKind& kind);
  // What a removal changes in the registry: the values and keys that
  // install the add-on, and the block list value it writes (BlockName ""
  // for none). Only what the user may change is planned; each refusal is
  // told when planning, before anything is saved or changed.
  struct TRemoval {
    std::vector<std::pair<RegPlace, std::string>> Values;
    std::vector<RegPlace> Keys;
    RegPlace Block;
    std::string BlockName;
  };
  TRemoval PlanRemoval(const TBrowserAddOnRow& row, bool& failed);
  void PlanBlock(const TBrowserAddOnRow& row, TRemoval& removal, bool& failed);
  // Saves all of the removal as one backup, then makes it; adds what it did
  // to `done`, and tells what it could not do.
  void Remove(const TBrowserAddOnRow& row, const TRemoval& removal, std::vector<std::string>& done, bool& failed);
  void TellRefusedChange(const std::string& keyName, RegStatus status);
  bool SwitchFirefoxAddOn(const TBrowserAddOnRow& row, bool enable);
  bool OpenExtensionsPage(const TBrowserAddOnRow& row, bool enable);
  void AddChromiumRows(const TBrowserProfile& profile);
  void AddFirefoxRows(const TBrowserProfile& profile);

  TAppContext& context_;
  std::map<const TBrowserKind*, TRegistryLists> lists_;
};

}  // namespace tw
