#include "browser/BrowserAddOns.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/Text.h"
#include "pagekit/Quarantine.h"
#include "routines/OpenDirectory.h"

namespace tw {
namespace {

using nlohmann::json;

// The Chromium family's install locations, as its settings number them.
enum ChromiumLocation : int {
  kStore = 1,
  kExternalPref = 2,
  kExternalRegistry = 3,
  kUnpackedFolder = 4,
  kComponent = 5,
  kExternalPrefDownload = 6,
  kExternalPolicyDownload = 7,
  kCommandLine = 8,
  kExternalPolicy = 9,
  kExternalComponent = 10,
};

// Permissions that reach beyond the pages the extension shows.
bool IsBroadPermission(const std::string& permission) {
  static const char* const kBroad[] = {"webRequest", "webRequestBlocking", "proxy", "nativeMessaging",
                                       "management", "debugger", "declarativeNetRequest", "cookies"};
  for (const char* broad : kBroad)
    if (permission == broad) return true;
  return false;
}

bool IsEverySite(const std::string& pattern) {
  return pattern == "<all_urls>" || pattern == "*://*/*" || pattern == "http://*/*" || pattern == "https://*/*" ||
         pattern == "*://*/" || pattern == "http://*/" || pattern == "https://*/";
}

// Whether a relative path has a step up: "..", or any step of dots and
// blanks alone with two dots or more, which Windows may read as ".." once it
// drops a step's closing dots and blanks.
bool StepsOut(std::string_view path) {
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(path.find_first_of("\\/", start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step.find_first_not_of(". ") == std::string_view::npos && std::count(step.begin(), step.end(), '.') >= 2)
      return true;
    if (end == path.size()) return false;
    start = end + 1;
  }
}

// "C:\..." or "\\server\...", with no NUL the system would cut it at.
bool IsWholePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  const bool drive = path.size() > 2 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  return drive || path.starts_with("\\\\");
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// "__MSG_appName__" from the extension's default locale; the text itself
// when it names no message or the message is missing. Message names compare
// without letter case.
std::string LocalizedName(FileSystem& files, const std::string& folder, const json& manifest,
                          const std::string& name, std::string& problem) {
  if (!name.starts_with("__MSG_") || !name.ends_with("__") || name.size() <= 8) return name;
  const std::string key = AsciiLower(name.substr(6, name.size() - 8));
  const std::string locale = JsonText(manifest, "default_locale");
  if (locale.empty() || locale.find_first_of(std::string_view("\\/.\0", 4)) != std::string::npos) return name;
  const auto messages = ReadJsonFile(files, folder + "_locales\\" + locale + "\\messages.json", problem);
  if (!messages || !messages->is_object()) return name;
  for (const auto& [id, message] : messages->items())
    if (AsciiLower(id) == key) {
      const std::string text = JsonText(message, "message");
      return text.empty() ? name : text;
    }
  return name;
}

// The extension settings of a profile: "Secure Preferences" first, where
// today's browsers keep them, then "Preferences" for what the first lacks.
json ChromiumSettings(FileSystem& files, const std::string& folder, std::string& problem) {
  json settings = json::object();
  for (const char* file : {"Secure Preferences", "Preferences"}) {
    // Both files may be damaged: the row says so of each.
    std::string fileProblem;
    const auto prefs = ReadJsonFile(files, folder + file, fileProblem);
    if (!fileProblem.empty()) problem += (problem.empty() ? "" : " ") + fileProblem;
    if (!prefs) continue;
    const json* extensions = JsonMember(*prefs, "extensions");
    const json* listed = extensions ? JsonMember(*extensions, "settings") : nullptr;
    if (!listed || !listed->is_object()) continue;
    for (const auto& [id, entry] : listed->items())
      if (!settings.contains(id)) settings[id] = entry;
  }
  return settings;
}

std::string AnalysisOf(bool forced, bool byProgram, bool unpacked, bool notFromStore, bool broad) {
  std::vector<std::string> signals;
  if (forced) signals.push_back(kPolicyForced);
  if (byProgram) signals.push_back(kByAnotherProgram);
  if (unpacked) signals.push_back(kUnpacked);
  if (notFromStore) signals.push_back(kNotFromStore);
  if (broad) signals.push_back(kBroadPermissions);
  return Joined(signals);
}

// The row of a profile (or a file of it) that could not be read.
TBrowserAddOnRow UnreadableRow(const TBrowserKind& kind, const std::string& profile, const std::string& why) {
  TBrowserAddOnRow row;
  row.Kind = &kind;
  row.Browser = kind.Name;
  row.Profile = profile;
  row.Name = why;
  row.State = kAddOnUnreadable;
  return row;
}

}  // namespace

TPermissionSummary SummarizePermissions(const std::vector<std::string>& permissions) {
  TPermissionSummary summary;
  std::vector<std::string> shown;
  const auto add = [&](const std::string& text) {
    for (const std::string& seen : shown)
      if (seen == text) return;
    shown.push_back(text);
  };
  for (const std::string& permission : permissions) {
    if (IsEverySite(permission)) {
      add("all sites");
      summary.Broad = true;
    } else if (permission.find("://") == std::string::npos) {
      add(permission);
      summary.Broad = summary.Broad || IsBroadPermission(permission);
    }
  }
  summary.Text = Joined(shown);
  return summary;
}

namespace {

// The force list of a browser's policies: "id;update address" in the
// Chromium family, the id alone in Firefox's locked list.
std::string ForceListKey(const TBrowserKind& kind) {
  if (!*kind.PolicyKey) return {};
  return std::string(kind.PolicyKey) +
         (kind.Family == BrowserFamily::Firefox ? "\\Extensions\\Locked" : "\\ExtensionInstallForcelist");
}

std::string BlockListKey(const TBrowserKind& kind) {
  if (!*kind.PolicyKey || kind.Family != BrowserFamily::Chromium) return {};
  return std::string(kind.PolicyKey) + "\\ExtensionInstallBlocklist";
}

// The extension id a list value names (letter case folded); "" for a value
// that is no text.
std::string ListedId(RegistryKey& key, const std::string& name, bool withAddress) {
  const std::optional<RegValue> value = key.ReadValue(name);
  if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) return {};
  std::string text = value->data;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return AsciiLower(withAddress ? text.substr(0, text.find(';')) : text);
}

struct ListedValue {
  RegPlace key;
  std::string name;
  std::string id;
};

// Every value of a list key below both roots, in both views where kept apart.
std::vector<ListedValue> ListValues(Registry& registry, const std::string& path, bool withAddress) {
  std::vector<ListedValue> listed;
  if (path.empty()) return listed;
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    for (const RegView view : ReadViews(registry, root, path)) {
      const OpenedKey key = registry.OpenKey(root, path, RegAccess::Read, view);
      if (!key) continue;
      for (const std::string& name : key->ValueNames())
        listed.push_back({RegPlace{root, path, view}, name, ListedId(*key, name, withAddress)});
    }
  return listed;
}

}  // namespace

const TBrowserAddOns::TRegistryLists& TBrowserAddOns::ListsOf(const TBrowserKind& kind) {
  const auto known = lists_.find(&kind);
  if (known != lists_.end()) return known->second;
  return lists_[&kind] = {PolicyForced(kind), NamedByPrograms(kind), Blocked(kind)};
}

std::set<std::string> TBrowserAddOns::PolicyForced(const TBrowserKind& kind) {
  std::set<std::string> ids;
  for (const ListedValue& value :
       ListValues(context_.platform.registry, ForceListKey(kind), kind.Family == BrowserFamily::Chromium))
    ids.insert(value.id);
  return ids;
}

std::set<std::string> TBrowserAddOns::Blocked(const TBrowserKind& kind) {
  std::set<std::string> ids;
  for (const ListedValue& value : ListValues(context_.platform.registry, BlockListKey(kind), false))
    ids.insert(value.id);
  return ids;
}

std::set<std::string> TBrowserAddOns::NamedByPrograms(const TBrowserKind& kind) {
  std::set<std::string> ids;
  if (!*kind.ExtensionsKey) return ids;
  Registry& registry = context_.platform.registry;
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    for (const RegView view : ReadViews(registry, root, kind.ExtensionsKey)) {
      const OpenedKey key = registry.OpenKey(root, kind.ExtensionsKey, RegAccess::Read, view);
      if (!key) continue;
      for (const std::string& name : key->SubkeyNames()) ids.insert(AsciiLower(name));
    }
  return ids;
}

void TBrowserAddOns::AddChromiumRows(const TBrowserProfile& profile) {
  FileSystem& files = context_.platform.files;
  const TBrowserKind& kind = *profile.Kind;
  std::string problem;
  const json settings = ChromiumSettings(files, profile.Folder, problem);
  if (!problem.empty()) AddOnList.push_back(UnreadableRow(kind, profile.Name, problem));
  const TRegistryLists& lists = ListsOf(kind);
  const std::set<std::string>& forced = lists.Forced;
  const std::set<std::string>& named = lists.Named;
  const std::set<std::string>& blocked = lists.Blocked;
  for (const auto& [id, entry] : settings.items()) {
    const int location = JsonInteger(entry, "location", kStore);
    // The browser's own parts are no add-ons of the user's.
    if (location == kComponent || location == kExternalComponent) continue;
    std::string folder = JsonText(entry, "path");
    if (folder.find('\0') != std::string::npos) folder.clear();  // names nothing the system could open
    // Relative to the profile's Extensions folder; one that steps out of it
    // names no folder of this profile.
    if (!folder.empty() && folder.find(':') == std::string::npos)
      folder = StepsOut(folder) ? std::string() : profile.Folder + "Extensions\\" + folder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (!folder.empty() && folder.back() != '\\') folder += '\\';

    json manifest;
    if (const json* kept = JsonMember(entry, "manifest"); kept && kept->is_object()) manifest = *kept;
    // A manifest or locale file that cannot be read is a row of its own: the
    // extension's row still shows what the settings know of it.
    std::string fileProblem;
    if (!manifest.is_object() && !folder.empty()) {
      if (auto read = ReadJsonFile(files, folder + "manifest.json", fileProblem)) manifest = std::move(*read);
    }
    std::vector<std::string> permissions = JsonStrings(manifest, "permissions");
    for (const std::string& host : JsonStrings(manifest, "host_permissions")) permissions.push_back(host);
    if (const json* scripts = JsonMember(manifest, "content_scripts"); scripts && scripts->is_array())
      for (const json& script : *scripts)
        for (const std::string& match : JsonStrings(script, "matches")) permissions.push_back(match);
    const TPermissionSummary summary = SummarizePermissions(permissions);

    const std::string lowerId = AsciiLower(id);
    const bool isForced = forced.count(lowerId) || location == kExternalPolicy || location == kExternalPolicyDownload;
    const bool byProgram = named.count(lowerId) || location == kExternalPref || location == kExternalRegistry ||
                           location == kExternalPrefDownload;
    const bool unpacked = location == kUnpackedFolder || location == kCommandLine;
    const bool notFromStore = location == kStore && !JsonBool(entry, "from_webstore", true);
    // Older settings keep "state" (1 enabled); today's a list or a mask of
    // the reasons it is off.
    bool enabled = JsonInteger(entry, "state", 1) != 0;
    if (const json* reasons = JsonMember(entry, "disable_reasons"))
      enabled = enabled && !((reasons->is_number_integer() && reasons->get<int>() != 0) ||
                             (reasons->is_array() && !reasons->empty()));

    TBrowserAddOnRow row;
    row.Kind = &kind;
    row.Browser = kind.Name;
    row.Profile = profile.Name;
    const std::string name = JsonText(manifest, "name");
    row.Name = name.empty() ? id : LocalizedName(files, folder, manifest, name, fileProblem);
    row.Id = id;
    row.Version = JsonText(manifest, "version");
    row.State = blocked.count(lowerId) ? kAddOnBlocked : enabled ? "Enabled" : "Disabled";
    row.Installed = isForced ? "Policy" : byProgram ? "Another program" : unpacked ? (location == kCommandLine ? "Command line" : "Unpacked") : "Store";
    row.Permissions = summary.Text;
    row.Analysis = AnalysisOf(isForced, byProgram, unpacked, notFromStore, summary.Broad);
    row.Folder = folder;
    row.ProfileFolder = profile.Folder;
    AddOnList.push_back(std::move(row));
    if (!fileProblem.empty()) AddOnList.push_back(UnreadableRow(kind, profile.Name, id + ": " + fileProblem));
  }
}

void TBrowserAddOns::AddFirefoxRows(const TBrowserProfile& profile) {
  const TBrowserKind& kind = *profile.Kind;
  std::string problem;
  const auto listed = ReadJsonFile(context_.platform.files, profile.Folder + "extensions.json", problem);
  if (!problem.empty()) {
    AddOnList.push_back(UnreadableRow(kind, profile.Name, problem));
    return;
  }
  if (!listed) return;
  const json* addons = JsonMember(*listed, "addons");
  if (!addons || !addons->is_array()) return;
  const std::set<std::string>& forced = ListsOf(kind).Forced;
  for (const json& addon : *addons) {
    if (JsonText(addon, "type") != "extension") continue;
    const std::string location = JsonText(addon, "location");
    // Firefox's own parts.
    if (location == "app-builtin" || location == "app-system-defaults" || location == "app-system-addons" ||
        location == "temporary")
      continue;
    const std::string id = JsonText(addon, "id");
    std::vector<std::string> permissions;
    if (const json* granted = JsonMember(addon, "userPermissions")) {
      permissions = JsonStrings(*granted, "permissions");
      for (const std::string& origin : JsonStrings(*granted, "origins")) permissions.push_back(origin);
    }
    const TPermissionSummary summary = SummarizePermissions(permissions);
    const bool isForced = forced.count(AsciiLower(id)) != 0;
    const bool byProgram = JsonBool(addon, "foreignInstall", false) || location.starts_with("winreg-") ||
                           location == "app-global" || location == "app-system-share" ||
                           location == "app-system-local";
    // Signed by the store is 2; 0 and below is unsigned or broken.
    const bool notFromStore = JsonInteger(addon, "signedState", 2) <= 0;
    const bool enabled = JsonBool(addon, "active", true) && !JsonBool(addon, "userDisabled", false);

    TBrowserAddOnRow row;
    row.Kind = &kind;
    row.Browser = kind.Name;
    row.Profile = profile.Name;
    std::string name;
    if (const json* locale = JsonMember(addon, "defaultLocale")) name = JsonText(*locale, "name");
    row.Name = name.empty() ? id : name;
    row.Id = id;
    row.Version = JsonText(addon, "version");
    row.State = enabled ? "Enabled" : "Disabled";
    row.Installed = isForced ? "Policy" : byProgram ? "Another program" : "Store";
    row.Permissions = summary.Text;
    row.Analysis = AnalysisOf(isForced, byProgram, false, notFromStore, summary.Broad);
    // Firefox writes the add-on's file whole; anything else would be read
    // from wherever the program runs, and the removal would take that.
    const std::string path = JsonText(addon, "path");
    if (IsWholePath(path)) row.Folder = path;
    row.ProfileFolder = profile.Folder;
    AddOnList.push_back(std::move(row));
  }
}

void TBrowserAddOns::ListAddOns() {
  AddOnList.clear();
  lists_.clear();
  Selected = -1;
  std::vector<const TBrowserKind*> browsers;
  const std::vector<TBrowserProfile> profiles = FindBrowserProfiles(context_.platform, &browsers);
  Notice = browsers.empty() ? kNoBrowserFound : "";
  for (const TBrowserProfile& profile : profiles) ListProfile(profile);
}

TBrowserAddOns::TListing TBrowserAddOns::ReadListing(TAppContext& context) {
  TBrowserAddOns reader(context);
  try {
    reader.ListAddOns();
  } catch (const std::exception& error) {
    // On a worker nobody else would tell it.
    return {{}, std::string("The browser profiles could not be read: ") + error.what()};
  }
  return {std::move(reader.AddOnList), std::move(reader.Notice)};
}

void TBrowserAddOns::Take(TListing listing) {
  AddOnList = std::move(listing.Rows);
  Notice = std::move(listing.Notice);
  Selected = -1;
}

void TBrowserAddOns::ListProfile(const TBrowserProfile& profile) {
  if (!profile.Problem.empty()) {
    AddOnList.push_back(UnreadableRow(*profile.Kind, profile.Name, profile.Problem));
    return;
  }
  try {
    if (profile.Kind->Family == BrowserFamily::Firefox) {
      AddFirefoxRows(profile);
    } else {
      AddChromiumRows(profile);
    }
  } catch (const std::exception& error) {
    // A value of a kind the reader did not expect ends this profile only.
    AddOnList.push_back(UnreadableRow(*profile.Kind, profile.Name, error.what()));
  }
}

void TBrowserAddOns::OpenFolder() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= AddOnList.size()) return;
  const std::string& folder = AddOnList[Selected].Folder;
  // Only ever a folder: the shell would run a program named here.
  if (!folder.empty() && context_.platform.files.FolderExists(folder)) OpenDirectoryOf(context_.platform, folder);
}

void TBrowserAddOns::TellRefusedChange(const std::string& keyName, RegStatus status) {
  const std::string text = RegistryChangeFailure(keyName, status);
  if (status == RegStatus::Refused)
    context_.Elevation.TellRefused(text, kBrowserAddOnsTitle);
  else
    context_.prompter.Message(text, kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
}

TBrowserAddOns::TRemoval TBrowserAddOns::PlanRemoval(const TBrowserAddOnRow& row, bool& failed) {
  const TBrowserKind& kind = *row.Kind;
  const std::string id = AsciiLower(row.Id);
  Registry& registry = context_.platform.registry;
  TRemoval removal;
  std::vector<ListedValue> installers =
      ListValues(registry, ForceListKey(kind), kind.Family == BrowserFamily::Chromium);
  if (kind.Family == BrowserFamily::Firefox) {
    // Firefox's own registry places name an add-on's file by the id.
    const std::string places = "Software\\Mozilla\\Firefox\\Extensions";
    for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
      for (const RegView view : ReadViews(registry, root, places))
        if (const OpenedKey key = registry.OpenKey(root, places, RegAccess::Read, view))
          for (const std::string& name : key->ValueNames())
            installers.push_back({RegPlace{root, places, view}, name, AsciiLower(name)});
  }
  // Asked first, so that a refusal makes no backup of a change not made.
  const auto mayChange = [&](const RegPlace& place) {
    try {
      const OpenedKey key = registry.OpenKey(place.root, place.path, RegAccess::Change, place.view);
      if (key || key.status == RegStatus::Missing) return static_cast<bool>(key);
      TellRefusedChange(place.FullName(), key.status);
    } catch (const RegistryError& error) {
      TellRefusedChange(place.FullName(), error.Status() == RegStatus::Refused ? RegStatus::Refused : RegStatus::Failed);
    }
    failed = true;
    return false;
  };
  for (const ListedValue& value : installers)
    if (value.id == id && mayChange(value.key)) removal.Values.push_back({value.key, value.name});
  if (*kind.ExtensionsKey)
    for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
      for (const RegView view : ReadViews(registry, root, kind.ExtensionsKey)) {
        const OpenedKey key = registry.OpenKey(root, kind.ExtensionsKey, RegAccess::Read, view);
        if (!key) continue;
        for (const std::string& name : key->SubkeyNames()) {
          const RegPlace place = RegPlace{root, kind.ExtensionsKey, view}.Sub(name);
          if (AsciiLower(name) == id && mayChange(place)) removal.Keys.push_back(place);
        }
      }
  if (kind.Family == BrowserFamily::Chromium) PlanBlock(row, removal, failed);
  return removal;
}

void TBrowserAddOns::PlanBlock(const TBrowserAddOnRow& row, TRemoval& removal, bool& failed) {
  const std::string path = BlockListKey(*row.Kind);
  for (const ListedValue& value : ListValues(context_.platform.registry, path, false))
    if (value.id == AsciiLower(row.Id)) return;  // blocked already
  // An administrator's block holds for every user; a user's own is all a
  // standard user may ask for.
  const RegRoot root = context_.platform.system.Elevated() ? RegRoot::LocalMachine : RegRoot::CurrentUser;
  Registry& registry = context_.platform.registry;
  RegStatus status = RegStatus::Ok;
  try {
    OpenedKey key = registry.CreateKey(root, path);
    status = key.status;
    if (key) {
      std::set<std::string> taken;
      for (const std::string& name : key->ValueNames()) taken.insert(AsciiLower(name));
      std::string name;
      for (int n = 1; name.empty(); ++n)
        if (!taken.count(std::to_string(n))) name = std::to_string(n);
      removal.Block = RegPlace{root, path, RegView::Native};
      removal.BlockName = name;
      return;
    }
  } catch (const RegistryError& error) {
    status = error.Status() == RegStatus::Refused ? RegStatus::Refused : RegStatus::Failed;
  }
  failed = true;
  const std::string text = RegistryChangeFailure(FullKeyName(root, path), status) + " " + row.Kind->Name +
                           " may install \"" + row.Name + "\" again.";
  if (status == RegStatus::Refused)
    context_.Elevation.TellRefused(text, kBrowserAddOnsTitle);
  else
    context_.prompter.Message(text, kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
}

namespace {

std::string Counted(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void TBrowserAddOns::Remove(const TBrowserAddOnRow& row, const TRemoval& removal, std::vector<std::string>& done,
                            bool& failed) {
  if (removal.Values.empty() && removal.Keys.empty() && removal.BlockName.empty()) return;
  Registry& registry = context_.platform.registry;
  const size_t values = removal.Values.size() + (removal.BlockName.empty() ? 0 : 1);
  // One removal, one backup: its restore brings back every entry that goes
  // and takes away the block it writes.
  std::string saved;
  try {
    TBackupBatch batch = context_.Backups.BeginBatch(
        kBrowserAddOnsTitle,
        "The install of add-on " + row.Id + ", " + Counted(values, "value", "values") + " and " +
            Counted(removal.Keys.size(), "key", "keys"),
        true);
    for (const auto& [place, name] : removal.Values) batch.AddValue(place.root, place.path, place.view, name);
    for (const RegPlace& place : removal.Keys) batch.AddKey(place.root, place.path, place.view);
    if (!removal.BlockName.empty())
      batch.AddValueBeforeWrite(removal.Block.root, removal.Block.path, removal.Block.view, removal.BlockName);
    saved = batch.Save();
  } catch (const BackupError& error) {
    failed = true;
    context_.prompter.Message(std::string(error.what()) + " Without it the removal could not be undone: the registry " +
                                  "was not changed, and " + row.Kind->Name + " may install \"" + row.Name + "\" again.",
                              kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  const std::string backup = " (backup " + saved + ")";
  const auto status = [](const RegistryError& error) {
    return error.Status() == RegStatus::Refused ? RegStatus::Refused : RegStatus::Failed;
  };
  for (const auto& [place, name] : removal.Values) {
    RegStatus result = RegStatus::Failed;
    try {
      OpenedKey key = registry.OpenKey(place.root, place.path, RegAccess::Change, place.view);
      result = key ? key->DeleteValue(name) : key.status;
      // Only a value that is gone counts as removed, whatever the system said.
      if (key && (result == RegStatus::Ok || result == RegStatus::Missing) && key->ValueExists(name))
        result = RegStatus::Failed;
    } catch (const RegistryError& error) {
      result = status(error);
    }
    if (result == RegStatus::Ok || result == RegStatus::Missing) {
      done.push_back("the value \"" + name + "\" of " + place.FullName() + backup);
    } else {
      failed = true;
      TellRefusedChange(place.FullName(), result);
    }
  }
  for (const RegPlace& place : removal.Keys) {
    RegStatus result = registry.DeleteKey(place.root, place.path, place.view);
    if ((result == RegStatus::Ok || result == RegStatus::Missing) &&
        registry.KeyExists(place.root, place.path, place.view))
      result = RegStatus::Failed;
    if (result == RegStatus::Ok || result == RegStatus::Missing) {
      done.push_back("the key " + place.FullName() + backup);
    } else {
      failed = true;
      TellRefusedChange(place.FullName(), result);
    }
  }
  if (removal.BlockName.empty()) return;
  const RegPlace& block = removal.Block;
  RegStatus result = RegStatus::Ok;
  try {
    OpenedKey key = registry.CreateKey(block.root, block.path, block.view);
    result = key.status;
    if (key) key->WriteString(removal.BlockName, row.Id);
  } catch (const RegistryError& error) {
    result = status(error);
  }
  if (result == RegStatus::Ok) {
    done.push_back("the block list " + block.FullName() + " names it (value \"" + removal.BlockName + "\")" + backup);
    return;
  }
  failed = true;
  TellRefusedChange(block.FullName(), result);
}

bool TBrowserAddOns::RemoveSelected() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= AddOnList.size()) return false;
  const TBrowserAddOnRow row = AddOnList[static_cast<size_t>(Selected)];
  if (!row.Kind || row.State == kAddOnUnreadable || row.Id.empty()) return false;
  const TBrowserKind& kind = *row.Kind;
  Prompter& prompter = context_.prompter;
  if (kind.Family == BrowserFamily::Chromium && !*kind.PolicyKey) {
    prompter.Message(std::string(kind.Name) + " has no policy that keeps an add-on out: remove \"" + row.Name +
                         "\" on its own extensions page.",
                     kBrowserAddOnsTitle, PromptIcon::Information, PromptButtons::Ok);
    return false;
  }
  const std::string running = RunningBrowserProgram(context_.processes, kind);
  if (!running.empty()) {
    prompter.Message("Close " + std::string(kind.Name) + " first: " + running + " is running. Nothing was changed.",
                     kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  if (prompter.Message("Remove the add-on \"" + row.Name + "\" from " + kind.Name +
                           "?\r\nWhat installs it is taken away (saved in the backups first), and the browser is "
                           "told to keep it out.",
                       kBrowserAddOnsTitle, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  std::vector<std::string> done;
  bool failed = false;
  Remove(row, PlanRemoval(row, failed), done, failed);
  if (kind.Family == BrowserFamily::Firefox && !row.Folder.empty()) {
    std::string stored;
    const QuarantineResult moved = context_.Quarantine.QuarantineFile(row.Folder, &stored);
    if (moved == QuarantineResult::Moved) {
      done.push_back("its file " + row.Folder + " is in the quarantine as " + stored);
    } else if (moved != QuarantineResult::NotFound) {
      failed = true;
      prompter.Message("The add-on's file " + row.Folder + " could not be moved into the quarantine.",
                       kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
    }
  }
  ListAddOns();
  if (done.empty()) {
    if (!failed)
      prompter.Message("Nothing installs \"" + row.Name + "\" from outside " + kind.Name +
                           ": remove it on the browser's own add-ons page.",
                       kBrowserAddOnsTitle, PromptIcon::Information, PromptButtons::Ok);
    return false;
  }
  std::string text = "\"" + row.Name + "\":";
  for (const std::string& step : done) text += "\r\n- " + step;
  if (kind.Family == BrowserFamily::Chromium) text += "\r\n" + std::string(kind.Name) + " takes it away at its next start.";
  prompter.Message(text, kBrowserAddOnsTitle, failed ? PromptIcon::Warning : PromptIcon::Information, PromptButtons::Ok);
  return !failed;
}

bool TBrowserAddOns::CanSwitchSelected() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= AddOnList.size()) return false;
  const TBrowserAddOnRow& row = AddOnList[static_cast<size_t>(Selected)];
  return row.Kind && !row.Id.empty() && (row.State == "Enabled" || row.State == "Disabled");
}

bool TBrowserAddOns::SwitchSelected(bool enable) {
  if (!CanSwitchSelected()) return false;
  const TBrowserAddOnRow row = AddOnList[static_cast<size_t>(Selected)];
  if (row.Kind->Family == BrowserFamily::Chromium) return OpenExtensionsPage(row, enable);
  return SwitchFirefoxAddOn(row, enable);
}

namespace {

// The extensions page of a Chromium-family browser, at the add-on when its
// id is one the browser could have made (letters alone: nothing of it may
// reach the command line as a switch).
std::string ExtensionsPageAddress(const TBrowserKind& kind, const std::string& id) {
  const std::string name = kind.Name;
  const char* scheme = name == "Microsoft Edge" ? "edge"
                       : name == "Brave"        ? "brave"
                       : name == "Vivaldi"      ? "vivaldi"
                       : name == "Opera"        ? "opera"
                                                : "chrome";
  std::string address = std::string(scheme) + "://extensions/";
  if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    address += "?id=" + id;
  return address;
}

}  // namespace

bool TBrowserAddOns::OpenExtensionsPage(const TBrowserAddOnRow& row, bool enable) {
  const TBrowserKind& kind = *row.Kind;
  const std::string name = kind.Name;
  const std::string address = ExtensionsPageAddress(kind, row.Id);
  const std::string program = BrowserProgramPath(context_.platform.registry, kind);
  const std::string task = std::string(enable ? "enable" : "disable") + " \"" + row.Name + "\" there";
  Prompter& prompter = context_.prompter;
  if (!program.empty()) {
    if (prompter.Message(name + " signs the settings that say whether an add-on is on, and distrusts them once " +
                             "another program changes them, so Tidewall leaves them to the browser.\r\nOpen its " +
                             "extensions page (" + address + ") to " + task + "?",
                         kBrowserAddOnsTitle, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
      return false;
    // The profile's own folder name picks the profile the row is of.
    std::string arguments = address;
    if (!kind.DataIsProfile && row.ProfileFolder.size() > 1) {
      const std::string folder = row.ProfileFolder.substr(0, row.ProfileFolder.size() - 1);
      arguments = "--profile-directory=\"" + FileNameOf(folder) + "\" " + address;
    }
    if (context_.platform.shell.Start(program, arguments) == 0) return true;
  }
  prompter.Message(name + " could not be started: open " + address + " in it to " + task + ".", kBrowserAddOnsTitle,
                   PromptIcon::Warning, PromptButtons::Ok);
  return false;
}

bool TBrowserAddOns::SwitchFirefoxAddOn(const TBrowserAddOnRow& row, bool enable) {
  const TBrowserKind& kind = *row.Kind;
  Prompter& prompter = context_.prompter;
  const std::string running = RunningBrowserProgram(context_.processes, kind);
  if (!running.empty()) {
    prompter.Message("Close " + std::string(kind.Name) + " first: " + running + " is running. Nothing was changed.",
                     kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  FileSystem& files = context_.platform.files;
  const std::string path = row.ProfileFolder + "extensions.json";
  const auto tell = [&](const std::string& why) {
    prompter.Message("\"" + row.Name + "\" was not " + (enable ? "enabled" : "disabled") + ": " + why,
                     kBrowserAddOnsTitle, PromptIcon::Warning, PromptButtons::Ok);
    return false;
  };
  std::string before;
  try {
    before = files.ReadBytes(path, kBrowserFileLimit);
  } catch (const FileError&) {
    return tell(path + " could not be read.");
  }
  // Kept in the file's own order, so that the one change is all that
  // differs.
  nlohmann::ordered_json listed = nlohmann::ordered_json::parse(before, nullptr, false);
  if (listed.is_discarded() || !listed.is_object()) return tell(path + " is damaged: it holds no JSON.");
  nlohmann::ordered_json* entry = nullptr;
  if (auto addons = listed.find("addons"); addons != listed.end() && addons->is_array())
    for (nlohmann::ordered_json& addon : *addons)
      if (addon.is_object() && addon.contains("id") && addon["id"] == row.Id && addon.contains("type") &&
          addon["type"] == "extension")
        entry = &addon;
  if (!entry) return tell(path + " no longer lists it.");
  (*entry)["userDisabled"] = !enable;
  (*entry)["active"] = enable;
  // An add-on Firefox itself turned off for a time stays off unless that
  // goes too.
  if (enable && entry->contains("softDisabled")) (*entry)["softDisabled"] = false;
  std::string after;
  try {
    after = listed.dump();
  } catch (const nlohmann::json::exception&) {
    return tell(path + " holds text that is not UTF-8.");
  }
  // Asked before the backup, so that a file that will not take the write
  // leaves no backup of a change never made.
  if (files.LockState(path) != FileLock::Free) return tell(path + " could not be written; it is as it was.");
  std::string id;
  try {
    id = context_.Backups.SaveFile(path, before, kBrowserAddOnsTitle,
                                   "Firefox add-on " + row.Name + (enable ? " enabled" : " disabled"));
    files.WriteBytes(path, after);
  } catch (const BackupError& error) {
    return tell(std::string(error.what()) + " The file was not changed.");
  } catch (const FileError&) {
    return tell(path + " could not be written; it is as it was.");
  }
  ListAddOns();
  for (size_t i = 0; i < AddOnList.size(); ++i)
    if (AddOnList[i].Kind == row.Kind && AddOnList[i].ProfileFolder == row.ProfileFolder && AddOnList[i].Id == row.Id)
      Selected = static_cast<int>(i);
  prompter.Message("\"" + row.Name + "\" is " + (enable ? "enabled" : "disabled") + " in the Firefox profile " +
                       row.Profile + " (backup " + id + "). Firefox reads it at its next start.",
                   kBrowserAddOnsTitle, PromptIcon::Information, PromptButtons::Ok);
  return true;
}

TPageText TBrowserAddOns::Text() const {
  TPageText text{Columns(), {}};
  for (const TBrowserAddOnRow& row : AddOnList)
    text.Rows.push_back(
        {row.Browser, row.Profile, row.Name, row.Id, row.Version, row.State, row.Installed, row.Permissions, row.Analysis});
  return text;
}

}  // namespace tw
