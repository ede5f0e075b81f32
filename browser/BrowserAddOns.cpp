#include "browser/BrowserAddOns.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/Text.h"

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

std::vector<std::string> Strings(const json& object, std::string_view key) {
  std::vector<std::string> strings;
  if (!object.is_object()) return strings;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return strings;
  for (const json& item : *found)
    if (item.is_string()) strings.push_back(item.get<std::string>());
  return strings;
}

int IntegerOf(const json& object, std::string_view key, int fallback) {
  if (!object.is_object()) return fallback;
  const auto found = object.find(key);
  return found != object.end() && found->is_number_integer() ? found->get<int>() : fallback;
}

bool BoolOf(const json& object, std::string_view key, bool fallback) {
  if (!object.is_object()) return fallback;
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

const json* Member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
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
                          const std::string& name) {
  if (!name.starts_with("__MSG_") || !name.ends_with("__") || name.size() <= 8) return name;
  const std::string key = AsciiLower(name.substr(6, name.size() - 8));
  const std::string locale = JsonText(manifest, "default_locale");
  if (locale.empty() || locale.find_first_of("\\/.") != std::string::npos) return name;
  std::string problem;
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
    const auto prefs = ReadJsonFile(files, folder + file, problem);
    if (!prefs) continue;
    const json* extensions = Member(*prefs, "extensions");
    const json* listed = extensions ? Member(*extensions, "settings") : nullptr;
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
TBrowserAddOnRow UnreadableRow(const char* browser, const std::string& profile, const std::string& why) {
  TBrowserAddOnRow row;
  row.Browser = browser;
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

std::set<std::string> TBrowserAddOns::PolicyForced(const TBrowserKind& kind) {
  std::set<std::string> ids;
  if (!*kind.PolicyKey) return ids;
  const bool firefox = kind.Family == BrowserFamily::Firefox;
  const std::string list = std::string(kind.PolicyKey) + (firefox ? "\\Extensions\\Locked" : "\\ExtensionInstallForcelist");
  Registry& registry = context_.platform.registry;
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    for (const RegView view : ReadViews(registry, root, list)) {
      const OpenedKey key = registry.OpenKey(root, list, RegAccess::Read, view);
      if (!key) continue;
      for (const std::string& name : key->ValueNames()) {
        const std::optional<RegValue> value = key->ReadValue(name);
        if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) continue;
        std::string text = value->data;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        // "id;update address" in the Chromium family; the id alone for Firefox.
        ids.insert(AsciiLower(text.substr(0, firefox ? std::string::npos : text.find(';'))));
      }
    }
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
  if (!problem.empty()) AddOnList.push_back(UnreadableRow(kind.Name, profile.Name, problem));
  const std::set<std::string> forced = PolicyForced(kind);
  const std::set<std::string> named = NamedByPrograms(kind);
  for (const auto& [id, entry] : settings.items()) {
    const int location = IntegerOf(entry, "location", kStore);
    // The browser's own parts are no add-ons of the user's.
    if (location == kComponent || location == kExternalComponent) continue;
    std::string folder = JsonText(entry, "path");
    if (!folder.empty() && folder.find(':') == std::string::npos)
      folder = profile.Folder + "Extensions\\" + folder;  // relative to the profile's Extensions folder
    std::replace(folder.begin(), folder.end(), '/', '\\');
    if (!folder.empty() && folder.back() != '\\') folder += '\\';

    json manifest;
    if (const json* kept = Member(entry, "manifest"); kept && kept->is_object()) manifest = *kept;
    if (!manifest.is_object() && !folder.empty()) {
      std::string manifestProblem;
      if (auto read = ReadJsonFile(files, folder + "manifest.json", manifestProblem)) manifest = std::move(*read);
    }
    std::vector<std::string> permissions = Strings(manifest, "permissions");
    for (const std::string& host : Strings(manifest, "host_permissions")) permissions.push_back(host);
    if (const json* scripts = Member(manifest, "content_scripts"); scripts && scripts->is_array())
      for (const json& script : *scripts)
        for (const std::string& match : Strings(script, "matches")) permissions.push_back(match);
    const TPermissionSummary summary = SummarizePermissions(permissions);

    const std::string lowerId = AsciiLower(id);
    const bool isForced = forced.count(lowerId) || location == kExternalPolicy || location == kExternalPolicyDownload;
    const bool byProgram = named.count(lowerId) || location == kExternalPref || location == kExternalRegistry ||
                           location == kExternalPrefDownload;
    const bool unpacked = location == kUnpackedFolder || location == kCommandLine;
    const bool notFromStore = location == kStore && !BoolOf(entry, "from_webstore", true);
    // Older settings keep "state" (1 enabled); today's a list or a mask of
    // the reasons it is off.
    bool enabled = IntegerOf(entry, "state", 1) != 0;
    if (const json* reasons = Member(entry, "disable_reasons"))
      enabled = enabled && !((reasons->is_number_integer() && reasons->get<int>() != 0) ||
                             (reasons->is_array() && !reasons->empty()));

    TBrowserAddOnRow row;
    row.Browser = kind.Name;
    row.Profile = profile.Name;
    const std::string name = JsonText(manifest, "name");
    row.Name = name.empty() ? id : LocalizedName(files, folder, manifest, name);
    row.Id = id;
    row.Version = JsonText(manifest, "version");
    row.State = enabled ? "Enabled" : "Disabled";
    row.Installed = isForced ? "Policy" : byProgram ? "Another program" : unpacked ? (location == kCommandLine ? "Command line" : "Unpacked") : "Store";
    row.Permissions = summary.Text;
    row.Analysis = AnalysisOf(isForced, byProgram, unpacked, notFromStore, summary.Broad);
    row.Folder = folder;
    AddOnList.push_back(std::move(row));
  }
}

void TBrowserAddOns::AddFirefoxRows(const TBrowserProfile& profile) {
  const TBrowserKind& kind = *profile.Kind;
  std::string problem;
  const auto listed = ReadJsonFile(context_.platform.files, profile.Folder + "extensions.json", problem);
  if (!problem.empty()) {
    AddOnList.push_back(UnreadableRow(kind.Name, profile.Name, problem));
    return;
  }
  if (!listed) return;
  const json* addons = Member(*listed, "addons");
  if (!addons || !addons->is_array()) return;
  const std::set<std::string> forced = PolicyForced(kind);
  for (const json& addon : *addons) {
    if (JsonText(addon, "type") != "extension") continue;
    const std::string location = JsonText(addon, "location");
    // Firefox's own parts.
    if (location == "app-builtin" || location == "app-system-defaults" || location == "app-system-addons" ||
        location == "temporary")
      continue;
    const std::string id = JsonText(addon, "id");
    std::vector<std::string> permissions;
    if (const json* granted = Member(addon, "userPermissions")) {
      permissions = Strings(*granted, "permissions");
      for (const std::string& origin : Strings(*granted, "origins")) permissions.push_back(origin);
    }
    const TPermissionSummary summary = SummarizePermissions(permissions);
    const bool isForced = forced.count(AsciiLower(id)) != 0;
    const bool byProgram = BoolOf(addon, "foreignInstall", false) || location.starts_with("winreg-") ||
                           location == "app-global" || location == "app-system-share" ||
                           location == "app-system-local";
    // Signed by the store is 2; 0 and below is unsigned or broken.
    const bool notFromStore = IntegerOf(addon, "signedState", 2) <= 0;
    const bool enabled = BoolOf(addon, "active", true) && !BoolOf(addon, "userDisabled", false);

    TBrowserAddOnRow row;
    row.Browser = kind.Name;
    row.Profile = profile.Name;
    std::string name;
    if (const json* locale = Member(addon, "defaultLocale")) name = JsonText(*locale, "name");
    row.Name = name.empty() ? id : name;
    row.Id = id;
    row.Version = JsonText(addon, "version");
    row.State = enabled ? "Enabled" : "Disabled";
    row.Installed = isForced ? "Policy" : byProgram ? "Another program" : "Store";
    row.Permissions = summary.Text;
    row.Analysis = AnalysisOf(isForced, byProgram, false, notFromStore, summary.Broad);
    row.Folder = JsonText(addon, "path");
    AddOnList.push_back(std::move(row));
  }
}

void TBrowserAddOns::ListAddOns() {
  AddOnList.clear();
  Selected = -1;
  std::vector<const TBrowserKind*> browsers;
  const std::vector<TBrowserProfile> profiles = FindBrowserProfiles(context_.platform, &browsers);
  Notice = browsers.empty() ? kNoBrowserFound : "";
  for (const TBrowserProfile& profile : profiles) {
    if (!profile.Problem.empty()) {
      AddOnList.push_back(UnreadableRow(profile.Kind->Name, profile.Name, profile.Problem));
      continue;
    }
    try {
      if (profile.Kind->Family == BrowserFamily::Firefox) {
        AddFirefoxRows(profile);
      } else {
        AddChromiumRows(profile);
      }
    } catch (const std::exception& error) {
      // A value of a kind the reader did not expect ends this profile only.
      AddOnList.push_back(UnreadableRow(profile.Kind->Name, profile.Name, error.what()));
    }
  }
}

TPageText TBrowserAddOns::Text() const {
  TPageText text{Columns(), {}};
  for (const TBrowserAddOnRow& row : AddOnList)
    text.Rows.push_back(
        {row.Browser, row.Profile, row.Name, row.Id, row.Version, row.State, row.Installed, row.Permissions, row.Analysis});
  return text;
}

}  // namespace tw
