#include "browser/BrowserProfiles.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/PathKey.h"
#include "common/Text.h"
#include "pagekit/Quarantine.h"
#include "routines/CommandPath.h"

namespace tw {

const std::vector<TBrowserKind>& BrowserKinds() {
  static const std::vector<TBrowserKind> kinds = {
      {"Google Chrome", BrowserFamily::Chromium, false, "Google\\Chrome\\User Data", false,
       "Software\\Policies\\Google\\Chrome", "Software\\Google\\Chrome\\Extensions", "chrome.exe"},
      {"Microsoft Edge", BrowserFamily::Chromium, false, "Microsoft\\Edge\\User Data", false,
       "Software\\Policies\\Microsoft\\Edge", "Software\\Microsoft\\Edge\\Extensions", "msedge.exe"},
      {"Brave", BrowserFamily::Chromium, false, "BraveSoftware\\Brave-Browser\\User Data", false,
       "Software\\Policies\\BraveSoftware\\Brave", "Software\\BraveSoftware\\Brave-Browser\\Extensions", "brave.exe"},
      {"Vivaldi", BrowserFamily::Chromium, false, "Vivaldi\\User Data", false, "", "", "vivaldi.exe"},
      {"Chromium", BrowserFamily::Chromium, false, "Chromium\\User Data", false, "Software\\Policies\\Chromium",
       "Software\\Chromium\\Extensions", "chrome.exe"},
      {"Opera", BrowserFamily::Chromium, true, "Opera Software\\Opera Stable", true, "", "", "opera.exe"},
      {"Firefox", BrowserFamily::Firefox, true, "Mozilla\\Firefox", false, "Software\\Policies\\Mozilla\\Firefox", "",
       "firefox.exe"},
  };
  return kinds;
}

std::optional<nlohmann::json> ReadJsonFile(FileSystem& files, const std::string& path, std::string& problem) {
  std::string text;
  try {
    text = files.ReadBytes(path, kBrowserFileLimit);
  } catch (const FileError&) {
    // Only now is the file looked at again, to tell why: a list of hundreds
    // of files then costs one call to the system per file read.
    const std::optional<uint64_t> size = files.FileSize(path);
    if (!size) return std::nullopt;
    if (*size > kBrowserFileLimit)
      problem = FileNameOf(path) + " is too large to read (" + std::to_string(*size >> 20) + " MB).";
    else
      problem = FileNameOf(path) + " could not be read.";
    return std::nullopt;
  }
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    problem = FileNameOf(path) + " is damaged: it is no JSON file.";
    return std::nullopt;
  }
  return parsed;
}

std::string JsonText(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return {};
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
}

const nlohmann::json* JsonMember(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

int JsonInteger(const nlohmann::json& value, std::string_view key, int fallback) {
  const nlohmann::json* member = JsonMember(value, key);
  return member && member->is_number_integer() ? member->get<int>() : fallback;
}

bool JsonBool(const nlohmann::json& value, std::string_view key, bool fallback) {
  const nlohmann::json* member = JsonMember(value, key);
  return member && member->is_boolean() ? member->get<bool>() : fallback;
}

std::vector<std::string> JsonStrings(const nlohmann::json& value, std::string_view key) {
  std::vector<std::string> strings;
  const nlohmann::json* member = JsonMember(value, key);
  if (!member || !member->is_array()) return strings;
  for (const nlohmann::json& item : *member)
    if (item.is_string()) strings.push_back(item.get<std::string>());
  return strings;
}

std::string RunningBrowserProgram(Processes& processes, const TBrowserKind& kind) {
  for (const ProcessEntry& process : processes.Snapshot()) {
    const std::string name = AsciiLower(FileNameOf(process.exeFile));
    if (name == kind.Program) return name;
  }
  return {};
}

std::string BrowserProgramPath(Registry& registry, const TBrowserKind& kind) {
  const std::string path = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + kind.Program;
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    for (const RegView view : ReadViews(registry, root, path))
      if (const OpenedKey key = registry.OpenKey(root, path, RegAccess::Read, view)) {
        try {
          std::string program = key->ReadString("");
          // Some installers quote it.
          if (program.size() > 2 && program.front() == '"' && program.back() == '"')
            program = program.substr(1, program.size() - 2);
          if (!program.empty()) return program;
        } catch (const RegistryError&) {
        }
      }
  return {};
}

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

// A profile folder named by a browser's own file: one step below the user
// data, no way out of it.
bool IsProfileFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

void AddChromiumProfiles(Platform& platform, const TBrowserKind& kind, const std::string& userData,
                         std::vector<TBrowserProfile>& profiles) {
  if (kind.DataIsProfile) {
    profiles.push_back({&kind, kind.Name, userData, {}});
    return;
  }
  std::string problem;
  const std::optional<nlohmann::json> state = ReadJsonFile(platform.files, userData + "Local State", problem);
  std::vector<std::pair<std::string, std::string>> listed;  // folder, name
  if (state && state->is_object()) {
    const auto profile = state->find("profile");
    if (profile != state->end() && profile->is_object()) {
      const auto cache = profile->find("info_cache");
      if (cache != profile->end() && cache->is_object())
        for (const auto& [folder, info] : cache->items())
          if (IsProfileFolderName(folder)) listed.emplace_back(folder, JsonText(info, "name"));
    }
  }
  if (!problem.empty()) {
    // The list of profiles is lost: the default one is still looked at.
    profiles.push_back({&kind, "Local State", userData, problem});
  }
  if (listed.empty() && platform.files.FolderExists(userData + "Default")) listed.emplace_back("Default", "");
  for (const auto& [folder, name] : listed)
    profiles.push_back({&kind, name.empty() ? folder : name, userData + folder + "\\", {}});
}

// profiles.ini: every [ProfileN] section with its Path (relative to the
// Firefox folder unless IsRelative=0) and Name.
void AddFirefoxProfiles(Platform& platform, const TBrowserKind& kind, const std::string& firefox,
                        std::vector<TBrowserProfile>& profiles) {
  const std::string ini = firefox + "profiles.ini";
  std::vector<std::string> lines;
  try {
    if (platform.files.FileSize(ini).value_or(0) > kBrowserFileLimit) throw FileError(ini);
    lines = platform.files.ReadLines(ini);
  } catch (const FileError&) {
    profiles.push_back({&kind, "profiles.ini", firefox, "profiles.ini could not be read."});
    return;
  }
  struct Section {
    std::string name, path;
    bool relative = true;
  };
  std::vector<Section> sections;
  bool inProfile = false;
  for (std::string line : lines) {
    line = std::string(TrimAtOrBelow(line, ' '));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inProfile = AsciiLower(line).starts_with("[profile");
      if (inProfile) sections.emplace_back();
      continue;
    }
    if (!inProfile) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = AsciiLower(TrimAtOrBelow(line.substr(0, equals), ' '));
    const std::string value(TrimAtOrBelow(line.substr(equals + 1), ' '));
    if (key == "name") sections.back().name = value;
    if (key == "path") sections.back().path = value;
    if (key == "isrelative") sections.back().relative = value != "0";
  }
  for (Section& section : sections) {
    if (section.path.empty()) continue;
    std::replace(section.path.begin(), section.path.end(), '/', '\\');
    const std::string folder = WithSlash(section.relative ? firefox + section.path : section.path);
    std::string name = section.name.empty() ? FileNameOf(section.path) : section.name;
    // "Profiles/x/" has no last name: the row still says which profile.
    if (name.empty()) name = section.path;
    profiles.push_back({&kind, name, folder,
                        platform.files.FolderExists(folder) ? std::string() : "The profile folder " + folder +
                                                                                  " is missing."});
  }
}

}  // namespace

std::vector<TBrowserProfile> FindBrowserProfiles(Platform& platform, std::vector<const TBrowserKind*>* browsers) {
  std::vector<TBrowserProfile> profiles;
  const std::string local = WithSlash(platform.shell.SpecialFolder(Csidl::LocalAppData));
  const std::string roaming = WithSlash(platform.shell.SpecialFolder(Csidl::AppData));
  for (const TBrowserKind& kind : BrowserKinds()) {
    const std::string& base = kind.Roaming ? roaming : local;
    if (base.empty()) continue;
    const std::string folder = WithSlash(base + kind.UserData);
    if (!platform.files.FolderExists(folder)) continue;
    if (browsers) browsers->push_back(&kind);
    std::vector<TBrowserProfile> found;
    if (kind.Family == BrowserFamily::Firefox) {
      if (platform.files.FileExists(folder + "profiles.ini")) AddFirefoxProfiles(platform, kind, folder, found);
    } else {
      AddChromiumProfiles(platform, kind, folder, found);
    }
    // One folder named twice (two spellings in profiles.ini, "Default" and
    // "default" in Local State) is one profile: its add-ons are listed once.
    for (TBrowserProfile& profile : found) {
      const bool listed = std::any_of(profiles.begin(), profiles.end(), [&](const TBrowserProfile& known) {
        return known.Kind == profile.Kind && known.Problem.empty() == profile.Problem.empty() &&
               SamePath(known.Folder, profile.Folder);
      });
      if (!listed) profiles.push_back(std::move(profile));
    }
  }
  return profiles;
}

}  // namespace tw
