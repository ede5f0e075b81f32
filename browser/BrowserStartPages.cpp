#include "browser/BrowserStartPages.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "browser/BrowserAddOns.h"
#include "common/SiteMatch.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/MozLz4.h"

namespace tw {
namespace {

using nlohmann::json;

// The member at a dotted path ("session.startup_urls"), or nullptr.
const json* At(const json& root, std::string_view path) {
  const json* at = &root;
  while (at && !path.empty()) {
    const size_t dot = path.find('.');
    at = JsonMember(*at, path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return at;
}

// A search engine as a row shows it: its name and the address it searches.
std::string SearchValue(const std::string& name, const std::string& url) {
  if (name.empty()) return url;
  return url.empty() ? name : name + " (" + url + ")";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts)
    if (!part.empty()) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// What the browser opens to reset its own settings (its guarded files are
// none of ours to edit), and Firefox's page for its search engines.
std::string ResetAddress(const TBrowserKind& kind) {
  const std::string name = kind.Name;
  if (name == "Microsoft Edge") return "edge://settings/resetProfileSettings";
  if (name == "Brave") return "brave://settings/reset";
  if (name == "Vivaldi") return "vivaldi://settings/";
  if (name == "Opera") return "opera://settings/resetProfileSettings";
  if (kind.Family == BrowserFamily::Firefox) return "about:preferences#search";
  return "chrome://settings/resetProfileSettings";
}

// One preference line of prefs.js or user.js:
//   user_pref("browser.startup.homepage", "https://a|https://b");
// with its name and text value; false for any other line (a value that is
// no string among them).
bool ReadPrefLine(std::string_view text, std::string& name, std::string& value) {
  const std::string trimmed = TrimAtOrBelow(text, ' ');
  const std::string_view line = trimmed;
  constexpr std::string_view kStart = "user_pref(";
  if (!line.starts_with(kStart)) return false;
  size_t at = kStart.size();
  const auto skipBlanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  const auto quoted = [&](std::string& out) {
    skipBlanks();
    if (at >= line.size() || line[at] != '"') return false;
    out.clear();
    for (++at; at < line.size(); ++at) {
      if (line[at] == '"') {
        ++at;
        return true;
      }
      if (line[at] == '\\' && at + 1 < line.size()) ++at;
      out += line[at];
    }
    return false;
  };
  if (!quoted(name)) return false;
  skipBlanks();
  if (at >= line.size() || line[at] != ',') return false;
  ++at;
  return quoted(value);
}

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    std::string part(TrimAtOrBelow(text.substr(start, bar - start), ' '));
    if (!part.empty()) parts.push_back(std::move(part));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// A policy key of the browser, opened for reading, and its place.
struct PolicyKey {
  RegPlace place;
  OpenedKey key;
};

std::vector<PolicyKey> OpenPolicyKeys(Registry& registry, const std::string& path) {
  std::vector<PolicyKey> keys;
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    for (const RegView view : ReadViews(registry, root, path))
      if (OpenedKey key = registry.OpenKey(root, path, RegAccess::Read, view))
        keys.push_back({RegPlace{root, path, view}, std::move(key)});
  return keys;
}

}  // namespace

std::string ListedSiteName(const SignatureTable& sites, const std::string& address) {
  const std::string_view host = HostOfAddress(address);
  if (host.empty()) return {};
  for (const std::string& line : sites) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (SiteMatchesHost(std::string_view(line).substr(0, equals), host)) return line.substr(equals + 1);
  }
  return {};
}

void TBrowserStartPages::Add(TStartPageRow row, const std::string& address) {
  std::vector<std::string> signals;
  if (row.From != StartSource::Unreadable) {
    const std::string site = ListedSiteName(context_.Signatures.SiteDb, address.empty() ? row.Value : address);
    if (!site.empty()) signals.push_back(kListedSitePrefix + site);
    if (row.From == StartSource::Policy) signals.push_back(kSetByPolicy);
    if (row.From == StartSource::Extension) signals.push_back(kSetByExtension);
    if (row.File.ends_with("user.js")) signals.push_back(kSetInUserJs);
  }
  row.Analysis = Joined(signals);
  SettingList.push_back(std::move(row));
}

namespace {

TStartPageRow RowOf(const TBrowserProfile& profile, const char* setting, std::string value) {
  TStartPageRow row;
  row.Kind = profile.Kind;
  row.Browser = profile.Kind->Name;
  row.Profile = profile.Name;
  row.ProfileFolder = profile.Folder;
  row.Setting = setting;
  row.Value = std::move(value);
  row.Source = kFromUser;
  return row;
}

TStartPageRow UnreadableRow(const TBrowserProfile& profile, std::string why) {
  TStartPageRow row = RowOf(profile, "", std::move(why));
  row.Source = kStartUnreadable;
  row.From = StartSource::Unreadable;
  return row;
}

}  // namespace

void TBrowserStartPages::AddChromiumRows(const TBrowserProfile& profile) {
  FileSystem& files = context_.platform.files;
  std::vector<json> prefs;
  for (const char* file : {"Secure Preferences", "Preferences"}) {
    std::string problem;
    if (auto read = ReadJsonFile(files, profile.Folder + file, problem)) prefs.push_back(std::move(*read));
    if (!problem.empty()) Add(UnreadableRow(profile, problem));
  }
  // The first file that holds a setting has it.
  const auto find = [&](std::string_view path) -> const json* {
    for (const json& file : prefs)
      if (const json* found = At(file, path)) return found;
    return nullptr;
  };
  const json* homepage = find("homepage");
  const json* newTabIsHome = find("homepage_is_newtabpage");
  if (homepage && homepage->is_string() && !homepage->get<std::string>().empty() &&
      !(newTabIsHome && newTabIsHome->is_boolean() && newTabIsHome->get<bool>()))
    Add(RowOf(profile, kHomePageSetting, homepage->get<std::string>()));
  // 4: "Open a specific page or set of pages".
  const json* restore = find("session.restore_on_startup");
  if (restore && restore->is_number_integer() && restore->get<int>() == 4)
    if (const json* urls = find("session.startup_urls"); urls && urls->is_array())
      for (const json& url : *urls)
        if (url.is_string() && !url.get<std::string>().empty())
          Add(RowOf(profile, kStartPageSetting, url.get<std::string>()));
  if (const json* search = find("default_search_provider_data.template_url_data")) {
    const std::string url = JsonText(*search, "url");
    if (!url.empty()) Add(RowOf(profile, kSearchSetting, SearchValue(JsonText(*search, "short_name"), url)), url);
  }
}

void TBrowserStartPages::AddPolicyRows(const TBrowserKind& kind) {
  if (!*kind.PolicyKey) return;
  Registry& registry = context_.platform.registry;
  const auto add = [&](const RegPlace& place, const char* setting, std::string value, std::vector<std::string> names,
                       const std::string& address = {}) {
    // Where Windows shares the key between the views (as it does the
    // policies), both views show the one value: it is one row.
    for (const TStartPageRow& seen : SettingList)
      if (seen.From == StartSource::Policy && seen.Kind == &kind && seen.PolicyKey.root == place.root &&
          seen.PolicyKey.path == place.path && seen.PolicyValues == names && seen.Value == value)
        return;
    TStartPageRow row;
    row.Kind = &kind;
    row.Browser = kind.Name;
    row.Profile = kAllProfiles;
    row.Setting = setting;
    row.Value = std::move(value);
    row.Source = kFromPolicy;
    row.From = StartSource::Policy;
    row.PolicyKey = place;
    row.PolicyValues = std::move(names);
    Add(std::move(row), address);
  };
  if (kind.Family == BrowserFamily::Firefox) {
    for (PolicyKey& home : OpenPolicyKeys(registry, std::string(kind.PolicyKey) + "\\Homepage"))
      if (const std::string url = ReadTextOrEmpty(*home.key, "URL"); !url.empty())
        add(home.place, kHomePageSetting, url, {"URL"});
    for (PolicyKey& search : OpenPolicyKeys(registry, std::string(kind.PolicyKey) + "\\SearchEngines"))
      if (const std::string name = ReadTextOrEmpty(*search.key, "Default"); !name.empty())
        add(search.place, kSearchSetting, name, {"Default"});
    return;
  }
  for (PolicyKey& policy : OpenPolicyKeys(registry, kind.PolicyKey)) {
    RegistryKey& key = *policy.key;
    if (const std::string home = ReadTextOrEmpty(key, "HomepageLocation"); !home.empty())
      add(policy.place, kHomePageSetting, home, {"HomepageLocation"});
    if (const std::string tab = ReadTextOrEmpty(key, "NewTabPageLocation"); !tab.empty())
      add(policy.place, kNewTabSetting, tab, {"NewTabPageLocation"});
    const std::string url = ReadTextOrEmpty(key, "DefaultSearchProviderSearchURL");
    if (!url.empty())
      add(policy.place, kSearchSetting, SearchValue(ReadTextOrEmpty(key, "DefaultSearchProviderName"), url),
          {"DefaultSearchProviderSearchURL", "DefaultSearchProviderName"}, url);
    const std::optional<RegValue> restore = key.ReadValue("RestoreOnStartup");
    const bool opensPages = restore && restore->type == RegType::DWord && restore->data.size() == 4 &&
                            restore->data[0] == 4 && restore->data.substr(1) == std::string(3, '\0');
    if (!opensPages) continue;
    const RegPlace listPlace = policy.place.Sub("RestoreOnStartupURLs");
    if (const OpenedKey list = registry.OpenKey(listPlace.root, listPlace.path, RegAccess::Read, listPlace.view))
      for (const std::string& name : list->ValueNames())
        if (const std::string page = ReadTextOrEmpty(*list, name); !page.empty())
          add(listPlace, kStartPageSetting, page, {name});
  }
}

void TBrowserStartPages::AddChromiumExtensionRows(const TBrowserProfile& profile) {
  // The add-ons page's own reading of the profile, its enabled extensions'
  // manifests read again for what they override.
  TBrowserAddOns addOns(context_);
  addOns.ListProfile(profile);
  for (const TBrowserAddOnRow& addOn : addOns.AddOnList) {
    if (addOn.State != "Enabled" || addOn.Folder.empty()) continue;
    std::string problem;
    const std::optional<json> manifest = ReadJsonFile(context_.platform.files, addOn.Folder + "manifest.json", problem);
    if (!manifest) continue;
    const auto add = [&](const char* setting, std::string value, const std::string& address = {}) {
      if (value.empty()) return;
      TStartPageRow row = RowOf(profile, setting, std::move(value));
      row.Source = kFromExtensionPrefix + addOn.Name;
      row.From = StartSource::Extension;
      row.ExtensionId = addOn.Id;
      Add(std::move(row), address);
    };
    if (const json* overrides = JsonMember(*manifest, "chrome_settings_overrides")) {
      add(kHomePageSetting, JsonText(*overrides, "homepage"));
      for (const std::string& page : JsonStrings(*overrides, "startup_pages")) add(kStartPageSetting, page);
      if (const json* search = JsonMember(*overrides, "search_provider")) {
        const std::string url = JsonText(*search, "search_url");
        add(kSearchSetting, SearchValue(JsonText(*search, "name"), url), url);
      }
    }
    if (const json* pages = JsonMember(*manifest, "chrome_url_overrides")) {
      const std::string page = JsonText(*pages, "newtab");
      if (!page.empty()) add(kNewTabSetting, "chrome-extension://" + addOn.Id + "/" + page);
    }
  }
}

std::string TBrowserStartPages::AddOnName(const TBrowserProfile& profile, const std::string& id) {
  // The add-ons list names the extension as the user knows it.
  if (!addOns_ || addOnsProfile_ != profile.Folder) {
    addOns_.emplace(context_);
    addOns_->ListProfile(profile);
    addOnsProfile_ = profile.Folder;
  }
  for (const TBrowserAddOnRow& addOn : addOns_->AddOnList)
    if (addOn.Id == id && !addOn.Name.empty()) return addOn.Name;
  return id;
}

std::vector<std::string> TBrowserStartPages::AddFirefoxExtensionRows(const TBrowserProfile& profile) {
  // Firefox keeps what its extensions set in extension-settings.json: per
  // setting the extensions that asked for it, the one in effect first
  // among those still enabled. The preference it then writes in prefs.js
  // is that extension's, not the user's.
  std::vector<std::string> pages;
  std::string problem;
  const auto store = ReadJsonFile(context_.platform.files, profile.Folder + "extension-settings.json", problem);
  if (!problem.empty()) Add(UnreadableRow(profile, problem));
  if (!store) return pages;
  const struct {
    const char* group;
    const char* name;
    const char* setting;
  } kSettings[] = {{"prefs", "homepage_override", kHomePageSetting}, {"url_overrides", "newTabURL", kNewTabSetting}};
  for (const auto& each : kSettings) {
    const json* group = JsonMember(*store, each.group);
    const json* setting = group ? JsonMember(*group, each.name) : nullptr;
    const json* list = setting ? JsonMember(*setting, "precedenceList") : nullptr;
    if (!list || !list->is_array()) continue;
    for (const json& entry : *list) {
      if (!JsonBool(entry, "enabled", true)) continue;
      const std::string id = JsonText(entry, "id");
      const std::string value = JsonText(entry, "value");
      if (id.empty() || value.empty()) break;
      for (std::string& page : SplitAtBars(value)) {
        TStartPageRow row = RowOf(profile, each.setting, page);
        row.Source = kFromExtensionPrefix + AddOnName(profile, id);
        row.From = StartSource::Extension;
        row.ExtensionId = id;
        pages.push_back(std::move(page));
        Add(std::move(row));
      }
      break;
    }
  }
  return pages;
}

void TBrowserStartPages::AddFirefoxRows(const TBrowserProfile& profile) {
  FileSystem& files = context_.platform.files;
  const std::vector<std::string> byExtensions = AddFirefoxExtensionRows(profile);
  for (const char* file : {"prefs.js", "user.js"}) {
    const std::string path = profile.Folder + file;
    const std::optional<uint64_t> size = files.FileSize(path);
    if (!size) continue;
    std::vector<std::string> lines;
    try {
      if (*size > kBrowserFileLimit) {
        Add(UnreadableRow(profile,
                          std::string(file) + " is too large to read (" + std::to_string(*size >> 20) + " MB)."));
        continue;
      }
      lines = files.ReadLines(path);
    } catch (const FileError&) {
      Add(UnreadableRow(profile, std::string(file) + " could not be read."));
      continue;
    }
    for (const std::string& line : lines) {
      std::string name, value;
      if (!ReadPrefLine(line, name, value) || name != "browser.startup.homepage") continue;
      for (std::string& page : SplitAtBars(value)) {
        // Taking this line out would not stay: the extension's row repairs it.
        if (std::find(byExtensions.begin(), byExtensions.end(), page) != byExtensions.end()) continue;
        TStartPageRow row = RowOf(profile, kHomePageSetting, std::move(page));
        row.File = path;
        row.Line = line;
        Add(std::move(row));
      }
    }
  }
  AddFirefoxSearchRows(profile);
}

void TBrowserStartPages::AddFirefoxSearchRows(const TBrowserProfile& profile) {
  FileSystem& files = context_.platform.files;
  const std::string path = profile.Folder + "search.json.mozlz4";
  const std::optional<uint64_t> size = files.FileSize(path);
  if (!size) return;
  json settings;
  try {
    if (*size > kBrowserFileLimit)
      throw MozLz4Error("search.json.mozlz4 is too large to read (" + std::to_string(*size >> 20) + " MB).");
    settings = json::parse(ReadMozLz4(files.ReadBytes(path, kBrowserFileLimit), kBrowserFileLimit), nullptr, false);
    if (settings.is_discarded()) throw MozLz4Error("search.json.mozlz4 is damaged: it holds no JSON.");
  } catch (const FileError&) {
    Add(UnreadableRow(profile, "search.json.mozlz4 could not be read."));
    return;
  } catch (const MozLz4Error& error) {
    const std::string why = error.what();
    Add(UnreadableRow(profile, why.starts_with("search.json") ? why : "search.json.mozlz4: " + why));
    return;
  }
  const json* engines = JsonMember(settings, "engines");
  if (!engines || !engines->is_array()) return;
  const json* meta = JsonMember(settings, "metaData");
  const std::string defaultId = meta ? JsonText(*meta, "defaultEngineId") : "";
  const std::string current = meta ? JsonText(*meta, "current") : "";
  const auto urlOf = [](const json& engine) {
    if (const json* urls = JsonMember(engine, "_urls"); urls && urls->is_array())
      for (const json& url : *urls) {
        const std::string type = JsonText(url, "type");
        if (type.empty() || type == "text/html") return JsonText(url, "template");
      }
    return std::string();
  };
  for (const json& engine : *engines) {
    const std::string name = JsonText(engine, "_name");
    const bool isDefault = (!defaultId.empty() && JsonText(engine, "id") == defaultId) ||
                           (defaultId.empty() && !current.empty() && name == current);
    const bool appProvided = JsonBool(engine, "_isAppProvided", true);
    if (!isDefault && appProvided) continue;
    const std::string url = urlOf(engine);
    TStartPageRow row = RowOf(profile, isDefault ? kSearchSetting : kAddedSearchSetting, SearchValue(name, url));
    const std::string extension = appProvided ? std::string() : JsonText(engine, "_extensionID");
    if (!extension.empty()) {
      row.Source = kFromExtensionPrefix + AddOnName(profile, extension);
      row.From = StartSource::Extension;
      row.ExtensionId = extension;
    }
    Add(std::move(row), url);
  }
}

void TBrowserStartPages::ListSettings() {
  SettingList.clear();
  addOns_.reset();
  Selected = -1;
  std::vector<const TBrowserKind*> browsers;
  const std::vector<TBrowserProfile> profiles = FindBrowserProfiles(context_.platform, &browsers);
  Notice = browsers.empty() ? kNoBrowserFound : "";
  for (const TBrowserKind* kind : browsers) {
    for (const TBrowserProfile& profile : profiles) {
      if (profile.Kind != kind) continue;
      if (!profile.Problem.empty()) {
        Add(UnreadableRow(profile, profile.Problem));
        continue;
      }
      try {
        if (kind->Family == BrowserFamily::Firefox) {
          AddFirefoxRows(profile);
        } else {
          AddChromiumRows(profile);
          AddChromiumExtensionRows(profile);
        }
      } catch (const std::exception& error) {
        // A value of a kind the reader did not expect ends this profile only.
        Add(UnreadableRow(profile, error.what()));
      }
    }
    try {
      AddPolicyRows(*kind);
    } catch (const std::exception& error) {
      TStartPageRow row;
      row.Kind = kind;
      row.Browser = kind->Name;
      row.Profile = kAllProfiles;
      row.Value = std::string("The policies could not be read: ") + error.what();
      row.Source = kStartUnreadable;
      row.From = StartSource::Unreadable;
      Add(std::move(row));
    }
  }
}

TBrowserStartPages::TListing TBrowserStartPages::ReadListing(TAppContext& context) {
  TBrowserStartPages reader(context);
  try {
    reader.ListSettings();
  } catch (const std::exception& error) {
    // On a worker nobody else would tell it.
    return {{}, std::string("The browser profiles could not be read: ") + error.what()};
  }
  return {std::move(reader.SettingList), std::move(reader.Notice)};
}

void TBrowserStartPages::Take(TListing listing) {
  SettingList = std::move(listing.Rows);
  Notice = std::move(listing.Notice);
  Selected = -1;
}

bool TBrowserStartPages::CanRepairSelected() const {
  return Selected >= 0 && static_cast<size_t>(Selected) < SettingList.size() &&
         SettingList[static_cast<size_t>(Selected)].From != StartSource::Unreadable &&
         SettingList[static_cast<size_t>(Selected)].Kind;
}

bool TBrowserStartPages::RepairSelected() {
  if (!CanRepairSelected()) return false;
  const TStartPageRow row = SettingList[static_cast<size_t>(Selected)];
  Prompter& prompter = context_.prompter;
  // The extension's removal asks and checks for itself.
  if (row.From == StartSource::Extension) return RepairExtension(row);
  const std::string running = RunningBrowserProgram(context_.processes, *row.Kind);
  if (!running.empty() && (row.From == StartSource::Policy || !row.File.empty())) {
    prompter.Message(
        "Close " + std::string(row.Kind->Name) + " first: " + running + " is running. Nothing was changed.",
        kBrowserStartTitle, PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  if (row.From == StartSource::Policy) return RepairPolicy(row);
  if (!row.File.empty()) return RepairFirefoxLine(row);
  return OpenResetPage(row);
}

bool TBrowserStartPages::RepairPolicy(const TStartPageRow& row) {
  if (context_.prompter.Message("Remove the policy that sets the " + AsciiLower(row.Setting) + " of " + row.Kind->Name +
                                    " to \"" + row.Value + "\"?\r\nIt is saved in the backups first.",
                                kBrowserStartTitle, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  bool removed = true;
  const std::string what = std::string(row.Kind->Name) + " policy: " + row.Setting;
  for (const std::string& name : row.PolicyValues)
    removed =
        RemoveRegistryValue(context_, row.PolicyKey, name, kBrowserStartTitle, what, kBrowserStartTitle) && removed;
  ListSettings();
  return removed;
}

bool TBrowserStartPages::RepairExtension(const TStartPageRow& row) {
  TBrowserAddOns addOns(context_);
  addOns.ListAddOns();
  for (size_t i = 0; i < addOns.AddOnList.size(); ++i) {
    const TBrowserAddOnRow& addOn = addOns.AddOnList[i];
    if (addOn.Kind != row.Kind || addOn.ProfileFolder != row.ProfileFolder || addOn.Id != row.ExtensionId) continue;
    addOns.Selected = static_cast<int>(i);
    const bool removed = addOns.RemoveSelected();
    ListSettings();
    return removed;
  }
  return false;
}

bool TBrowserStartPages::RepairFirefoxLine(const TStartPageRow& row) {
  Prompter& prompter = context_.prompter;
  const std::string fileName = FileNameOf(row.File);
  if (prompter.Message("Take the line that sets the home page of Firefox to \"" + row.Value + "\" out of " + fileName +
                           "?\r\nThe file is saved in the backups first.",
                       kBrowserStartTitle, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  FileSystem& files = context_.platform.files;
  try {
    std::vector<std::string> lines = files.ReadLines(row.File);
    const size_t before = lines.size();
    std::erase(lines, row.Line);
    if (lines.size() != before) {
      context_.Backups.SaveFile(row.File, files.ReadBytes(row.File, kBrowserFileLimit), kBrowserStartTitle,
                                "Firefox home page in " + fileName);
      files.WriteLines(row.File, lines);
    }
  } catch (const BackupError& error) {
    prompter.Message(std::string(error.what()) + " " + fileName + " was not changed.", kBrowserStartTitle,
                     PromptIcon::Warning, PromptButtons::Ok);
    return false;
  } catch (const FileError&) {
    prompter.Message(row.File + " could not be changed.", kBrowserStartTitle, PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  ListSettings();
  return true;
}

bool TBrowserStartPages::OpenResetPage(const TStartPageRow& row) {
  const TBrowserKind& kind = *row.Kind;
  const std::string address = ResetAddress(kind);
  const std::string program = BrowserProgramPath(context_.platform.registry, kind);
  Prompter& prompter = context_.prompter;
  const bool firefox = kind.Family == BrowserFamily::Firefox;
  const std::string task = firefox ? " and choose another default search engine." : " and reset its settings.";
  const std::string name = kind.Name;
  if (!program.empty()) {
    const std::string question =
        firefox ? "Firefox keeps its search engines in its own settings. Open them (" + address + ") now?"
                : name + " guards these settings against changes by other programs, so it resets them itself. Open " +
                      "its reset page (" + address + ") now?";
    if (prompter.Message(question, kBrowserStartTitle, PromptIcon::Question, PromptButtons::YesNo) !=
        PromptAnswer::Yes)
      return false;
    if (context_.platform.shell.Start(program, address) == 0) return true;
  }
  prompter.Message(name + " could not be started: open " + address + " in it" + task, kBrowserStartTitle,
                   PromptIcon::Warning, PromptButtons::Ok);
  return false;
}

TPageText TBrowserStartPages::Text() const {
  TPageText text{Columns(), {}};
  for (const TStartPageRow& row : SettingList)
    text.Rows.push_back({row.Browser, row.Profile, row.Setting, row.Value, row.Source, row.Analysis});
  return text;
}

}  // namespace tw
