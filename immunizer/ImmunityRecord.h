#pragma once
// What protection Tidewall itself wrote, so that taking protection back
// ("Deselect All", the console's "immunize ... --none") takes back only
// that, and leaves protection the user, a policy or another program set.
//
// The record is the file "Immunized.txt" in the data folder (beside
// Common.ini), UTF-8 lines ending in CR LF. Lines beginning with "#" are
// comments; every other line holds four fields separated by tabs: the
// place of one protection (the category, the registry view, the key: the
// class id, domain or host, letter case as the table has it) and what was
// there before Tidewall wrote it, in the form its store gives it ("" when
// nothing was). A place is one line; lines that do not read so are left
// out, and a missing, unreadable or damaged file reads as nothing recorded:
// protection no line of the record names is never taken back.
//
// The window program and the console program may both apply: the record
// is rewritten under its file's lock (ProfileFile::Lock), from the file as
// it then is with this run's changes on top, so neither loses the other's.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pagekit/DataFolder.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"

namespace tw {


// Where one protection lies: category ("spyware", "website", "cookie",
// "firefox"), view ("64-bit", "32-bit", "" where there is none; for
// Firefox the permission file, lower-cased) and key.
struct TProtectionPlace {
  std::string Category, View, Key;
};

// The lines of a record file: place (its three fields, the key lower-cased)
// -> what was there before. Lines that are no record are left out.
std::map<std::string, std::string> ParseImmunityRecord(const std::vector<std::string>& lines);

class TImmunityRecord {
 public:
  // `file`: the record's full name.
  TImmunityRecord(FileSystem& files, ProfileFile& locks, std::string file);

  const std::string& File() const { return file_; }
  // Reads the file; whatever cannot be read counts as not recorded.
  void Load();
  // What was there before Tidewall protected the place ("" for nothing);
  // nothing when Tidewall did not protect it.
  std::optional<std::string> Previous(const TProtectionPlace& place) const;
  // Notes that Tidewall now protects the place, over `previous`.
  void Add(const TProtectionPlace& place, std::string previous);
  // Notes that the place's protection was taken back (or is gone).
  void Remove(const TProtectionPlace& place);
  // Writes the changes since Load into the file, merged under its lock with
  // what another program wrote meanwhile; nothing when there are none.
  // FileError, with the file's name, when it cannot be written.
  void Save();

  std::chrono::milliseconds LockWait{10000};

 private:
  std::map<std::string, std::string> Read();

  FileSystem& files_;
  ProfileFile& locks_;
  std::string file_;
  std::map<std::string, std::string> entries_;
  std::map<std::string, std::string> added_;
  std::set<std::string> removed_;
};

}  // namespace tw
