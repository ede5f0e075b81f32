#pragma once
// Backups of what the program's fixes remove from the registry, so that every
// fix can be undone. Before a page (or the console program) deletes or
// overwrites a registry key or value, it saves what is there with SaveKey or
// SaveValue, and goes ahead only when that returned: a backup that cannot be
// written throws, and the fix must then not be made.
//
// The folder "Bak" in the program's data folder (beside the program, or a
// known data folder: docs/data-folders.md) holds
// - one registry export file per fix (routines/RegFile.h), which the Registry
//   Editor and "reg import" also read: "<id>.reg", where the id is the fix's
//   local date and time and a counter, "20240131-142502-001" (the counter
//   tells fixes of the same second apart). A file is only ever made new,
//   never written over. A fix whose key or value names hold a line break or
//   a NUL, which an export file cannot carry, is saved as "<id>.twreg" in
//   the program's own form of that file (RegFileForm::Own) instead, which
//   Restore reads as well.
// - the index "Backups.txt", one line per fix, oldest first. Lines starting
//   with "#" are comments (the file begins with two that name the fields);
//   every other line holds these fields, separated by tabs:
//     id     20240131-142502-001
//     when   2024-01-31 14:25:02 (local time)
//     page   the page that made the fix, e.g. "Scan Report"
//     what   what the fix was about, as that page names it
//     kind   "key" (the key with its values and subkeys) or "value"
//     key    the key's full name, e.g. HKEY_CURRENT_USER\Software\Vendor
//     view   the registry view it was taken from: "64-bit" or "32-bit"
//     value  the value's name for a "value" backup ("" is the default value)
//   Inside a field, "%" and the characters below 32 (tab, line breaks) are
//   written as "%" and two hex digits, so no field can split a line. The
//   window program and the console program may save at the same time: the
//   index is changed under its file's lock (ProfileFile::Lock), so neither
//   loses the other's line.
//
// Restore puts a fix back, in the view it was taken from: it creates the
// keys that are missing and writes the saved values over the ones there, and
// leaves everything else in the keys alone (a key that exists again is
// merged, never wiped), so restoring twice is harmless. The whole file is read and checked before anything is
// written: a damaged file, or one that names keys other than the fix's,
// restores nothing and the error says why.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTimeText.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "routines/RegFile.h"

namespace tw {

inline constexpr char kBackupFolderName[] = "Bak";
inline constexpr char kBackupIndexName[] = "Backups.txt";
inline constexpr char kBackupExportExtension[] = ".reg";
inline constexpr char kBackupOwnExtension[] = ".twreg";

// A backup that cannot be made, listed or restored; the message says why in
// words for the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class BackupKind { Key, Value };

// One line of the index.
struct TBackupEntry {
  std::string Id;
  std::string When;
  std::string Page;
  std::string What;
  BackupKind Kind = BackupKind::Key;
  RegRoot Root = RegRoot::CurrentUser;
  std::string Path;  // below the root
  RegView View = kBuildView;  // Bits64 or Bits32, never Native
  std::string ValueName;  // for BackupKind::Value
};

// The key's full name as messages give it, with the view's suffix when the
// view is not this build's own (FullKeyName), its names shown escaped
// (ShownName).
std::string BackupKeyName(const TBackupEntry& entry);
// Where the fix was, as a list of backups shows it: the key's full name, and
// for a value backup the value after it: HKEY_CURRENT_USER\Software\Run,
// value "Spy" (the default value: ..., default value).
std::string BackupPlace(const TBackupEntry& entry);

// The key with its values and its subkeys, each subkey after its parent, as
// sections of an export file. BackupError when the key or a subkey cannot be
// read; an empty list when the key does not exist.
std::vector<TRegFileKey> ExportKeyTree(Registry& registry, RegRoot root, std::string_view path,
                                       RegView view = RegView::Native);

class TBackups {
 public:
  // `appPath` is the data folder, ending in a backslash; `locks` gives the
  // index's lock.
  TBackups(Registry& registry, FileSystem& files, ProfileFile& locks, std::string appPath,
           LocalTimeSource clock = LocalTimeNow);

  // The data folder + "Bak", without a trailing backslash, and the file of a
  // backup: "<id>.twreg" when that one exists, else "<id>.reg".
  std::string Folder() const { return appPath_ + kBackupFolderName; }
  std::string FileOf(std::string_view id) const;

  // Saves the key with all its values and subkeys, or one value of a key,
  // as the view shows them, before a fix removes or overwrites it; `page`
  // and `what` go into the index. The id of the backup, or "" when there is
  // nothing to save (the key or value does not exist). BackupError when it
  // cannot be saved.
  std::string SaveKey(RegRoot root, std::string_view path, RegView view, std::string_view page,
                      std::string_view what);
  std::string SaveValue(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                        std::string_view page, std::string_view what);

  // The index, oldest first; lines that do not read as a fix are left out.
  // Empty when there is no index yet; BackupError when it cannot be read.
  std::vector<TBackupEntry> List();

  // How long a save waits for another program's save to finish with the
  // index before it is refused.
  std::chrono::milliseconds LockWait{10000};

  // Puts the fix back (see above). BackupError when there is no such backup,
  // its file is missing or damaged, or the registry refused a key or value
  // (the message names each, and says when running as administrator is
  // needed; the others were restored).
  void Restore(std::string_view id);

 private:
  std::string Save(TBackupEntry entry, const std::vector<TRegFileKey>& keys);
  std::vector<std::string> ReadIndex();

  Registry& registry_;
  FileSystem& files_;
  ProfileFile& locks_;
  std::string appPath_;
  LocalTimeSource clock_;
  // The name of this program's last backup: many fixes in one second (an
  // Apply of thousands of lines) go on from its counter instead of trying
  // every taken name again.
  std::string lastStem_;
  int lastCounter_ = 0;
};

}  // namespace tw
