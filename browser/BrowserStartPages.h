#pragma once
// The "Browser Start Pages" page as data: the home page, the pages opened
// at start, the new-tab page and the search engine of every profile of the
// Chromium-family browsers and Firefox, with where each comes from:
//
//   "Your settings"     the profile's own files: Preferences / Secure
//                       Preferences; Firefox's prefs.js, user.js and its
//                       search settings (search.json.mozlz4)
//   "Policy"            the browser's policy key below HKEY_LOCAL_MACHINE
//                       (both views) or HKEY_CURRENT_USER; a policy holds
//                       for every profile, so its row names all of them
//   "Extension: NAME"   an enabled extension's manifest overrides it; in
//                       Firefox, the extension that its extension settings
//                       (extension-settings.json) name for the home or
//                       new-tab page, or a search engine an extension brought
//
// and whether the address's site is one the site table lists. A profile
// whose file cannot be read is a row that says why.
//
// "Repair" undoes a row the way the browser lets it be undone: a policy
// value is deleted (saved in the backups first), an extension that sets a
// page is removed through the add-ons page's removal, a Firefox line is
// taken out of its file (the file saved first), and the Chromium family's
// own settings, which the browser guards against changes from outside, are
// reset by the browser itself: its reset page is opened once the user says
// yes (for Firefox's search engines, its search settings).
#include <optional>
#include <string>
#include <vector>

#include "browser/BrowserAddOns.h"
#include "browser/BrowserProfiles.h"
#include "pagekit/AppContext.h"
#include "pagekit/PageText.h"
#include "platform/Registry.h"

namespace tw {

inline constexpr char kBrowserStartTitle[] = "Browser Start Pages";

inline constexpr char kHomePageSetting[] = "Home page";
inline constexpr char kStartPageSetting[] = "Start page";
inline constexpr char kNewTabSetting[] = "New tab page";
inline constexpr char kSearchSetting[] = "Search engine";
inline constexpr char kAddedSearchSetting[] = "Added search engine";

inline constexpr char kFromUser[] = "Your settings";
inline constexpr char kFromPolicy[] = "Policy";
inline constexpr char kFromExtensionPrefix[] = "Extension: ";
inline constexpr char kStartUnreadable[] = "Unreadable";
inline constexpr char kAllProfiles[] = "All profiles";

inline constexpr char kListedSitePrefix[] = "Listed site: ";
inline constexpr char kSetByPolicy[] = "Set by a policy";
inline constexpr char kSetByExtension[] = "Set by an extension";
inline constexpr char kSetInUserJs[] = "Written in user.js";

enum class StartSource { User, Policy, Extension, Unreadable };

struct TStartPageRow {
  std::string Browser;
  std::string Profile;
  std::string Setting;
  std::string Value;  // for an unreadable file, why
  std::string Source;
  std::string Analysis;  // ", " between the signals
  const TBrowserKind* Kind = nullptr;
  StartSource From = StartSource::User;
  std::string ProfileFolder;  // ends in "\"; "" for a policy's row
  // A policy's row: the key and the values that set it.
  RegPlace PolicyKey;
  std::vector<std::string> PolicyValues;
  // An extension's row: its id.
  std::string ExtensionId;
  // A Firefox preference line: its file and the line as it stands there.
  std::string File;
  std::string Line;
};

// The host's entry in the site table ("key=name" lines): the name, or ""
// when no key is the host or a domain above it.
std::string ListedSiteName(const SignatureTable& sites, const std::string& address);

class TBrowserStartPages {
 public:
  explicit TBrowserStartPages(TAppContext& context) : context_(context) {}

  static std::vector<std::string> Columns() { return {"Browser", "Profile", "Setting", "Value", "Source", "Analysis"}; }

  // "Refresh": every browser again. Notice is kNoBrowserFound when there is
  // none, else "".
  void ListSettings();
  // The list as ListSettings reads it, apart from any page's rows (a
  // worker's read), then taken in.
  struct TListing {
    std::vector<TStartPageRow> Rows;
    std::string Notice;
  };
  static TListing ReadListing(TAppContext& context);
  void Take(TListing listing);

  // "Repair": the highlighted row undone as the header says, after the
  // question; refused while the browser runs (the user is told which
  // program to close). The list is read again after a change. True when
  // the row was repaired (or the browser's reset page was opened).
  bool RepairSelected();
  // Whether the highlighted row can be repaired (not an unreadable file's).
  bool CanRepairSelected() const;

  std::vector<TStartPageRow> SettingList;
  int Selected = -1;
  std::string Notice;

  TPageText Text() const;

 private:
  void AddChromiumRows(const TBrowserProfile& profile);
  void AddChromiumExtensionRows(const TBrowserProfile& profile);
  void AddFirefoxRows(const TBrowserProfile& profile);
  void AddFirefoxSearchRows(const TBrowserProfile& profile);
  // The rows of the pages Firefox's extensions set; the pages, so that the
  // preference lines Firefox wrote for them make no rows of their own.
  std::vector<std::string> AddFirefoxExtensionRows(const TBrowserProfile& profile);
  // An extension of the profile by the name the add-ons list gives it.
  std::string AddOnName(const TBrowserProfile& profile, const std::string& id);
  void AddPolicyRows(const TBrowserKind& kind);
  // Adds the row with its analysis, the site judged by `address` (a search
  // engine's) or else by the value.
  void Add(TStartPageRow row, const std::string& address = {});

  bool RepairPolicy(const TStartPageRow& row);
  bool RepairExtension(const TStartPageRow& row);
  bool RepairFirefoxLine(const TStartPageRow& row);
  bool OpenResetPage(const TStartPageRow& row);

  TAppContext& context_;
  // The add-ons of the profile last named, read once for its rows.
  std::optional<TBrowserAddOns> addOns_;
  std::string addOnsProfile_;
};

}  // namespace tw
