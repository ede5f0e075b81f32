// The browsers' own files, which any program the user runs may write: a
// Chromium-family "Local State", a profile's "Preferences", an extension's
// manifest.json and its locale's messages.json, and Firefox's profiles.ini
// and a profile's extensions.json. The input's first byte says which of them
// the user may not read; the rest is cut at \x01 into the six files, in that
// order (a file past the input's end is not there). Whatever they hold, the
// profiles are found and the add-ons listed without an exception; every row
// names its browser and profile; no row's folder lies outside the profiles
// found unless the settings gave it as an absolute path; every read that
// failed is a row saying "Unreadable" that names the file; and there are
// never more rows of add-ons than entries in the files.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/BrowserAddOns.h"
#include "browser/BrowserProfiles.h"
#include "common/PathKey.h"
#include "pagekit/AppContext.h"
#include "pagekit/Quarantine.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SilentPrompter.h"

namespace {

using nlohmann::json;

constexpr char kRoaming[] = "C:\\Users\\User\\AppData\\Roaming";
constexpr char kChrome[] = "C:\\Users\\User\\AppData\\Local\\Google\\Chrome\\User Data\\";
constexpr char kFirefox[] = "C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\";
constexpr char kExtension[] = "C:\\Users\\User\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Extensions\\ext\\1\\";

const std::string kFiles[] = {
    std::string(kChrome) + "Local State",
    std::string(kChrome) + "Default\\Preferences",
    std::string(kExtension) + "manifest.json",
    std::string(kExtension) + "_locales\\en\\messages.json",
    std::string(kFirefox) + "Profiles\\p.default\\extensions.json",
    std::string(kFirefox) + "profiles.ini",
};

// The files as the program sees them, noting every read that failed. A path
// holding a NUL is refused by every call, as the Win32 adapter refuses it
// (the fake answers a look-up of one as of any other missing file).
class WatchedFiles final : public tw::FileSystem {
 public:
  explicit WatchedFiles(tw::FileSystem& files) : files_(files) {}
  std::vector<std::string> Failed;

  std::vector<tw::FileEntry> FindFiles(const std::string& mask) override {
    tw::RequireNoNulPath(mask);
    return files_.FindFiles(mask);
  }
  std::optional<uint32_t> Attributes(const std::string& path) override {
    tw::RequireNoNulPath(path);
    return files_.Attributes(path);
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    return files_.SetAttributes(path, attributes);
  }
  std::optional<uint64_t> FileSize(const std::string& path) override {
    tw::RequireNoNulPath(path);
    return files_.FileSize(path);
  }
  std::optional<tw::FileStamp> Stamp(const std::string& path) override {
    tw::RequireNoNulPath(path);
    return files_.Stamp(path);
  }
  std::vector<std::string> ReadLines(const std::string& path) override {
    tw::RequireNoNulPath(path);
    try {
      return files_.ReadLines(path);
    } catch (const tw::FileError&) {
      if (files_.FileSize(path)) Failed.push_back(path);  // there, but could not be read
      throw;
    }
  }
  std::string ReadBytes(const std::string& path, uint64_t limit) override {
    tw::RequireNoNulPath(path);
    try {
      return files_.ReadBytes(path, limit);
    } catch (const tw::FileError&) {
      if (files_.FileSize(path)) Failed.push_back(path);  // there, but could not be read
      throw;
    }
  }
  CreateResult CreateNewFile(const std::string& path, std::string_view bytes) override {
    return files_.CreateNewFile(path, bytes);
  }
  bool AppendToFile(const std::string& path, std::string_view bytes) override { return files_.AppendToFile(path, bytes); }
  bool MoveReplacing(const std::string& from, const std::string& to) override { return files_.MoveReplacing(from, to); }
  bool CreateFolder(const std::string& path) override { return files_.CreateFolder(path); }
  bool WritableByStandardUsers(const std::string& folder) override { return files_.WritableByStandardUsers(folder); }
  bool CreateAdminOnlyFolder(const std::string& folder) override { return files_.CreateAdminOnlyFolder(folder); }
  bool RemoveFile(const std::string& path) override { return files_.RemoveFile(path); }
  bool RemoveFolder(const std::string& path) override { return files_.RemoveFolder(path); }
  int ShellOperation(tw::ShellOp op, const std::string& from, const std::string& to, uint32_t flags) override {
    return files_.ShellOperation(op, from, to, flags);
  }
  tw::FileLock LockState(const std::string& path) override { return files_.LockState(path); }
  bool MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) override {
    return files_.MoveAtRestart(from, to, flags);
  }
  std::string ShortPath(const std::string& path) override { return files_.ShortPath(path); }
  tw::CheckedOutcome CheckedOpen(const std::string& path, tw::FileIdentity* identity) override {
    return files_.CheckedOpen(path, identity);
  }
  tw::CheckedOutcome CheckedMove(const std::string& from, const std::string& to,
                                 std::optional<tw::FileIdentity> expected) override {
    return files_.CheckedMove(from, to, expected);
  }
  tw::CheckedOutcome CheckedRemove(const std::string& path, std::optional<tw::FileIdentity> expected) override {
    return files_.CheckedRemove(path, expected);
  }

 private:
  tw::FileSystem& files_;
};

// A folder as the list writes it: "\" for "/", one "\" at its end.
std::string AsFolder(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

bool Inside(const std::string& path, const std::string& folder) {
  const std::string key = tw::PathKey(path), outer = tw::PathKey(folder) + "\\";
  return key.compare(0, outer.size(), outer) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t unreadable = data[0];
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 1) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (parts.size() > 6) return 0;

  tw::test::TFakeSystem system{tw::MemoryRegistry::User::Standard};
  system.platform.shell.SetSpecialFolder(tw::Csidl::AppData, kRoaming);
  for (size_t i = 0; i < parts.size(); ++i) {
    system.platform.files.PutFile(kFiles[i], parts[i]);
    if (unreadable & (1u << i)) system.platform.files.DenyAccess(kFiles[i]);
  }

  // What the files hold: the settings' entries, and the folders they name
  // whole.
  size_t entries = 0;
  std::set<std::string> absolute;
  if (parts.size() > 1) {
    const json prefs = json::parse(parts[1], nullptr, false);
    const json* extensions = prefs.is_discarded() ? nullptr : tw::JsonMember(prefs, "extensions");
    const json* settings = extensions ? tw::JsonMember(*extensions, "settings") : nullptr;
    if (settings && settings->is_object()) {
      entries += settings->size();
      for (const auto& [id, entry] : settings->items())
        if (const json* path = tw::JsonMember(entry, "path"); path && path->is_string())
          if (path->get<std::string>().find(':') != std::string::npos) absolute.insert(AsFolder(path->get<std::string>()));
    }
  }
  if (parts.size() > 4) {
    const json listed = json::parse(parts[4], nullptr, false);
    const json* addons = listed.is_discarded() ? nullptr : tw::JsonMember(listed, "addons");
    if (addons && addons->is_array()) {
      entries += addons->size();
      for (const json& addon : *addons)
        if (const json* path = tw::JsonMember(addon, "path"); path && path->is_string())
          if (path->get<std::string>().find(':') != std::string::npos) absolute.insert(path->get<std::string>());
    }
  }

  WatchedFiles files(system.platform.files);
  const tw::TAppSystem real = system.Get();
  const tw::Platform watched{real.platform.registry, real.platform.profiles, files, real.platform.shell,
                             real.platform.system};
  tw::test::SilentPrompter prompter(tw::PromptAnswer::No);
  tw::TAppContext context{real.With(watched), prompter, tw::DefaultLinkSettings(), tw::test::TFakeSystem::kAppPath};

  std::vector<tw::TBrowserProfile> profiles;
  tw::TBrowserAddOns page(context);
  try {
    profiles = tw::FindBrowserProfiles(context.platform);
    files.Failed.clear();
    page.ListAddOns();
  } catch (...) {
    std::abort();
  }

  size_t unreadableRows = 0;
  for (const tw::TBrowserAddOnRow& row : page.AddOnList) {
    if (!row.Kind || row.Browser.empty() || row.Profile.empty()) std::abort();
    if (row.State == tw::kAddOnUnreadable) ++unreadableRows;
    if (row.Folder.empty() || absolute.count(row.Folder)) continue;
    bool inside = false;
    for (const tw::TBrowserProfile& profile : profiles)
      inside = inside || (profile.Kind == row.Kind && profile.Problem.empty() && Inside(row.Folder, profile.Folder));
    if (!inside) std::abort();
  }
  for (const std::string& failed : files.Failed) {
    const std::string name = tw::FileNameOf(failed);
    bool told = false;
    for (const tw::TBrowserAddOnRow& row : page.AddOnList)
      told = told || (row.State == tw::kAddOnUnreadable && row.Name.find(name) != std::string::npos);
    if (!told) std::abort();
  }
  if (page.AddOnList.size() > entries + unreadableRows) std::abort();
  return 0;
}
