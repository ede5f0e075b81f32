#include "immunizer/FirefoxPermissions.h"

#include <algorithm>

#include "common/Text.h"

namespace tw {
namespace {

constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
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

std::string ShellFolder(Registry& registry, const char* name) {
  const OpenedKey key = registry.OpenKey(RegRoot::CurrentUser, kShellFoldersKey, RegAccess::Read);
  if (!key) return {};
  try {
    return key->ReadString(name);
  } catch (const RegistryError&) {
    return {};
  }
}

}  // namespace

std::vector<std::string> PermissionFileHeader() {
  return {"# Permission File", "# This is a generated file! Do not edit.", ""};
}

TPermissionFile TPermissionFile::Parse(std::string_view bytes) {
  TPermissionFile file;
  file.lines_ = SplitLines(bytes);
  file.Index();
  return file;
}

void TPermissionFile::Index() {
  cookieLines_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto permission = ParsePermission(lines_[i]);
    if (permission && permission->type == kCookieType) cookieLines_[AsciiLower(permission->host)].push_back(i);
  }
}

std::optional<int> TPermissionFile::CookiePermission(std::string_view host) const {
  const auto found = cookieLines_.find(AsciiLower(host));
  if (found == cookieLines_.end()) return std::nullopt;
  return DecimalOf(ParsePermission(lines_[found->second.front()])->number);
}

bool TPermissionFile::SetCookiePermission(std::string_view host, std::optional<int> permission) {
  const auto found = cookieLines_.find(AsciiLower(host));
  const std::vector<size_t> places = found == cookieLines_.end() ? std::vector<size_t>{} : found->second;
  if (places.size() <= 1 && CookiePermission(host) == permission) return false;
  if (places.empty()) {
    lines_.push_back(PermissionLine(host, *permission));
  } else {
    // The first line takes the decision; the others go, last first so the
    // places stay right.
    for (auto place = places.rbegin(); place != places.rend() - 1; ++place)
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*place));
    if (permission)
      lines_[places.front()] = PermissionLine(host, *permission);
    else
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(places.front()));
  }
  Index();
  return true;
}

TFirefoxProfile FindFirefoxProfile(Platform& platform) {
  TFirefoxProfile profile;
  const std::string appData = ShellFolder(platform.registry, "AppData");
  if (appData.empty()) return profile;
  const std::string firefox = appData + "\\Mozilla\\Firefox\\";
  const std::string ini = firefox + "profiles.ini";
  if (!platform.files.FileExists(ini)) return profile;
  std::string folder = platform.profiles.ReadString(ini, "Profile0", "Path", "");
  if (folder.empty()) return profile;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (platform.profiles.ReadString(ini, "Profile0", "IsRelative", "1") != "0") folder = firefox + folder;
  if (folder.back() != '\\') folder += '\\';
  profile.Installed = true;
  profile.PermissionFile = folder + kPermissionFileName;
  return profile;
}

bool TFirefoxStore::Open() {
  profile_ = FindFirefoxProfile(platform_);
  changed_ = false;
  file_ = {};
  existed_ = false;
  if (!profile_.Installed) return false;
  existed_ = platform_.files.FileExists(profile_.PermissionFile);
  if (existed_) file_ = TPermissionFile::Parse(platform_.files.ReadBytes(profile_.PermissionFile, kPermissionFileLimit));
  return true;
}

ImmunityState TFirefoxStore::Read(const TImmunizerEntry& entry) {
  const std::optional<int> permission = file_.CookiePermission(entry.Key);
  if (permission == kCookieDeny) return ImmunityState::On;
  if (permission == kCookieAccept) return ImmunityState::Allowed;
  return ImmunityState::Off;
}

bool TFirefoxStore::Put(const TImmunizerEntry& entry, bool protect) {
  if (protect == (Read(entry) == ImmunityState::On)) return false;
  // Unchecking takes back the block only (the host's line goes); an allowed
  // or undecided host never reaches here, so no "allow" line is written.
  changed_ |= file_.SetCookiePermission(entry.Key, protect ? std::optional<int>(kCookieDeny) : std::nullopt);
  return true;
}

void TFirefoxStore::Commit() {
  if (!changed_) return;
  FileSystem& files = platform_.files;
  std::vector<std::string> lines = file_.Lines();
  if (!existed_) {
    std::vector<std::string> header = PermissionFileHeader();
    lines.insert(lines.begin(), header.begin(), header.end());
  } else {
    files.WriteLines(profile_.PermissionFile + kPermissionBackupSuffix,
                     SplitLines(files.ReadBytes(profile_.PermissionFile, kPermissionFileLimit)));
  }
  files.WriteLines(profile_.PermissionFile, lines);
  changed_ = false;
}

}  // namespace tw
