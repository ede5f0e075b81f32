#pragma once
// Firefox's cookie decisions: the permission file "hostperm.1" of the first
// profile of profiles.ini, and the FireFox Protecter's store over it.
//
// The file is lines of text; a permission line is four fields separated by
// tabs: "host", the permission type ("cookie", "image", "popup"...), the
// number (1 allow, 2 deny) and the host name. Lines are matched to hosts by
// name (letter case ignored), never by position, and every other line (other
// hosts, other types, comments) is kept as it was. A changed file is written
// beside the old one and swapped in, after the old one was saved into the
// backups (TBackups::SaveFile), one backup per Apply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "immunizer/ImmunityStore.h"
#include "platform/Platform.h"

namespace tw {

inline constexpr char kPermissionFileName[] = "hostperm.1";
// The most the reader takes in: a real file holds a few thousand short lines.
inline constexpr uint64_t kPermissionFileLimit = 16u << 20;
inline constexpr int kCookieDeny = 2;
inline constexpr int kCookieAccept = 1;

// The header a new file begins with.
std::vector<std::string> PermissionFileHeader();

class TPermissionFile {
 public:
  // Reads the file's bytes; any bytes make a file (lines that are no
  // permission are kept as they are).
  static TPermissionFile Parse(std::string_view bytes);

  // The file's lines as they now stand.
  std::vector<std::string> Lines() const;
  // The cookie permission of the host (its first cookie line); nothing when
  // there is none or its number is not a plain decimal.
  std::optional<int> CookiePermission(std::string_view host) const;
  // Writes the host's cookie permission, in the place of its first cookie
  // line or at the end; nothing removes it. Other cookie lines of that host
  // go. True when the lines changed.
  bool SetCookiePermission(std::string_view host, std::optional<int> permission);

 private:
  std::vector<std::string> lines_;
  std::vector<bool> dropped_;  // per line: taken out by a change
  // Lower-cased host -> lines of its cookie permissions.
  std::unordered_map<std::string, std::vector<size_t>> cookieLines_;
};

// Where Firefox keeps the first profile's permission file.
struct TFirefoxProfile {
  // profiles.ini exists and names a profile folder in section "Profile0".
  bool Installed = false;
  std::string PermissionFile;
  // Why the profile's folder is left alone ("" when it is not): it lies
  // outside the user's own folders.
  std::string Refusal;
};
// From the user's application-data folder ("AppData" of the shell folders):
// the folder Path of "Profile0", relative to the Firefox folder unless
// IsRelative=0 marks it absolute; "/" separators become "\". Anyone who runs
// as the user can write profiles.ini, so it must not send an elevated run's
// writes elsewhere: a relative folder stays inside the Firefox folder, an
// absolute one inside the user's profile or application-data folder, and
// neither takes a "." or ".." step; any other folder is refused.
TFirefoxProfile FindFirefoxProfile(Platform& platform);

class TFirefoxStore final : public TImmunityStore {
 public:
  TFirefoxStore(Platform& platform, TBackups& backups, TImmunityRecord& record)
      : platform_(platform), backups_(backups), record_(record) {}
  // Locates the profile and reads its file (a missing file reads as empty
  // and is not created); throws with the refusal of a profile folder that is
  // left alone.
  bool Open() override;
  ImmunityState Read(const TImmunizerEntry& entry) override;
  // The file is saved whole when it is written (Commit): nothing goes into
  // the batch.
  TPutResult Prepare(const TImmunizerEntry& entry, bool protect, TBackupBatch& batch) override;
  // A host's deny line the record names is taken back to the permission
  // the host had before it ("allow", or no line).
  TPutResult Put(const TImmunizerEntry& entry, bool protect) override;
  // Writes the file when a put changed it: the old file is first saved into
  // the backups, and a file that did not exist begins with the header.
  void Commit() override;

 private:
  TProtectionPlace Place(const TImmunizerEntry& entry) const;
  TPutResult Decide(const TImmunizerEntry& entry, bool protect) const;

  Platform& platform_;
  TBackups& backups_;
  TImmunityRecord& record_;
  TFirefoxProfile profile_;
  TPermissionFile file_;
  bool existed_ = false;
  bool changed_ = false;
  std::string original_;  // the file's bytes when it was opened
};

}  // namespace tw
