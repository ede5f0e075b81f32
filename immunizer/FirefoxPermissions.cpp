#include "immunizer/FirefoxPermissions.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/Text.h"
#include "routines/SystemFolders.h"

namespace tw {
namespace {

constexpr char kCookieType[] = "cookie";

struct TPermission {
  std::string_view type, number, host;
};

// "host<TAB>type<TAB>number<TAB>hostname"; nothing for any other line.
std::optional<TPermission> ParsePermission(std::string_view line) {
  std::string_view fields[4];
  size_t start = 0;
  for (int field = 0; field < 4; ++field) {
    const size_t tab = line.find('\t', start);
    if ((tab == std::string_view::npos) != (field == 3)) return std::nullopt;
    fields[field] = line.substr(start, field == 3 ? std::string_view::npos : tab - start);
    start = tab + 1;
  }
  if (fields[0] != "host" || fields[3].empty()) return std::nullopt;
  return TPermission{fields[1], fields[2], fields[3]};
}

std::optional<int> DecimalOf(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int number = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    number = number * 10 + (ch - '0');
  }
  return number;
}

std::string PermissionLine(std::string_view host, int permission) {
  return "host\t" + std::string(kCookieType) + "\t" + std::to_string(permission) + "\t" + std::string(host);
}

}  // namespace

std::vector<std::string> PermissionFileHeader() {
  return {"# Permission File", "# This is a generated file! Do not edit.", ""};
}

TPermissionFile TPermissionFile::Parse(std::string_view bytes) {
  TPermissionFile file;
  file.lines_ = SplitLines(bytes);
  file.dropped_.assign(file.lines_.size(), false);
  for (size_t i = 0; i < file.lines_.size(); ++i) {
    const auto permission = ParsePermission(file.lines_[i]);
    if (permission && permission->type == kCookieType) file.cookieLines_[AsciiLower(permission->host)].push_back(i);
  }
  return file;
}

std::vector<std::string> TPermissionFile::Lines() const {
  std::vector<std::string> kept;
  kept.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!dropped_[i]) kept.push_back(lines_[i]);
  return kept;
}

std::optional<int> TPermissionFile::CookiePermission(std::string_view host) const {
  const auto found = cookieLines_.find(AsciiLower(host));
  if (found == cookieLines_.end()) return std::nullopt;
  return DecimalOf(ParsePermission(lines_[found->second.front()])->number);
}

// Lines that go are only marked, so a change costs the same however many
// hosts the file holds and however many changes came before it.
bool TPermissionFile::SetCookiePermission(std::string_view host, std::optional<int> permission) {
  const auto found = cookieLines_.find(AsciiLower(host));
  const size_t count = found == cookieLines_.end() ? 0 : found->second.size();
  if (count <= 1 && CookiePermission(host) == permission) return false;
  if (count == 0) {
    lines_.push_back(PermissionLine(host, *permission));
    dropped_.push_back(false);
    cookieLines_[AsciiLower(host)] = {lines_.size() - 1};
    return true;
  }
  std::vector<size_t>& places = found->second;
  // The first line takes the decision; the others go.
  for (size_t i = 1; i < places.size(); ++i) dropped_[places[i]] = true;
  places.resize(1);
  if (permission) {
    lines_[places.front()] = PermissionLine(host, *permission);
  } else {
    dropped_[places.front()] = true;
    cookieLines_.erase(found);
  }
  return true;
}

namespace {

// Whether `folder` (absolute, "\" separators, ending in "\") lies within
// `root` without a "." or ".." step that could lead out of it.
bool LiesWithin(const std::string& folder, std::string root) {
  if (root.empty()) return false;
  if (root.back() != '\\') root += '\\';
  if (folder.size() <= root.size() || AsciiLower(folder.substr(0, root.size())) != AsciiLower(root)) return false;
  for (size_t start = root.size(); start < folder.size();) {
    const size_t end = folder.find('\\', start);
    const std::string_view step = std::string_view(folder).substr(start, end - start);
    if (step == "." || step == ".." || step.find(':') != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

TFirefoxProfile FindFirefoxProfile(Platform& platform) {
  TFirefoxProfile profile;
  const std::string appData = UserShellFolder(platform.registry, "AppData");
  if (appData.empty()) return profile;
  const std::string firefox = appData + "\\Mozilla\\Firefox\\";
  const std::string ini = firefox + "profiles.ini";
  if (!platform.files.FileExists(ini)) return profile;
  std::string folder = platform.profiles.ReadString(ini, "Profile0", "Path", "");
  if (folder.empty()) return profile;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const bool relative = platform.profiles.ReadString(ini, "Profile0", "IsRelative", "1") != "0";
  if (relative) folder = firefox + folder;
  if (folder.back() != '\\') folder += '\\';
  profile.Installed = true;
  const bool inside = relative ? LiesWithin(folder, firefox)
                               : LiesWithin(folder, platform.shell.SpecialFolder(Csidl::Profile)) ||
                                     LiesWithin(folder, appData);
  if (!inside) {
    profile.Refusal = "The Firefox profile folder " + folder +
                      " lies outside your user folders: its permission file is left alone.";
    return profile;
  }
  profile.PermissionFile = folder + kPermissionFileName;
  return profile;
}

bool TFirefoxStore::Open() {
  profile_ = FindFirefoxProfile(platform_);
  changed_ = false;
  file_ = {};
  existed_ = false;
  original_.clear();
  if (!profile_.Installed) return false;
  if (!profile_.Refusal.empty()) throw std::runtime_error(profile_.Refusal);
  existed_ = platform_.files.FileExists(profile_.PermissionFile);
  if (existed_) {
    original_ = platform_.files.ReadBytes(profile_.PermissionFile, kPermissionFileLimit);
    file_ = TPermissionFile::Parse(original_);
  }
  return true;
}

ImmunityState TFirefoxStore::Read(const TImmunizerEntry& entry) {
  const std::optional<int> permission = file_.CookiePermission(entry.Key);
  if (permission == kCookieDeny) return ImmunityState::On;
  if (permission == kCookieAccept) return ImmunityState::Allowed;
  return ImmunityState::Off;
}

// A denial is Tidewall's in the one permission file it wrote it into.
TProtectionPlace TFirefoxStore::Place(const TImmunizerEntry& entry) const {
  return {"firefox", AsciiLower(profile_.PermissionFile), entry.Key};
}

TImmunityStore::TPutResult TFirefoxStore::Decide(const TImmunizerEntry& entry, bool protect) const {
  if (protect == (file_.CookiePermission(entry.Key) == kCookieDeny)) return {};
  // A denial someone else wrote stays.
  if (!protect && !record_.Previous(Place(entry))) return {false, true};
  return {true, false};
}

TImmunityStore::TPutResult TFirefoxStore::Prepare(const TImmunizerEntry& entry, bool protect, TBackupBatch&) {
  return Decide(entry, protect);
}

TImmunityStore::TPutResult TFirefoxStore::Put(const TImmunizerEntry& entry, bool protect) {
  const TPutResult result = Decide(entry, protect);
  if (!result.Changed) return result;
  const TProtectionPlace place = Place(entry);
  if (protect) {
    // The permission the host had ("allow", or none) comes back with the
    // take-back.
    const std::optional<int> before = file_.CookiePermission(entry.Key);
    changed_ |= file_.SetCookiePermission(entry.Key, kCookieDeny);
    record_.Add(place, before ? std::to_string(*before) : "");
    return result;
  }
  changed_ |= file_.SetCookiePermission(entry.Key, DecimalOf(record_.Previous(place).value_or("")));
  record_.Remove(place);
  return result;
}

void TFirefoxStore::Commit() {
  if (!changed_) return;
  FileSystem& files = platform_.files;
  std::vector<std::string> lines = file_.Lines();
  if (!existed_) {
    std::vector<std::string> header = PermissionFileHeader();
    lines.insert(lines.begin(), header.begin(), header.end());
  } else {
    // The file as it was read, byte for byte, before it changes.
    backups_.SaveFile(profile_.PermissionFile, original_, CategoryName(ImmunizerCategory::Firefox), "Apply Settings");
  }
  files.WriteLines(profile_.PermissionFile, lines);
  changed_ = false;
}

}  // namespace tw
