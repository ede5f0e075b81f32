#pragma once
// Backups of what the program's fixes remove from the registry, so that every
// fix can be undone. Before a page (or the console program) deletes or
// overwrites a registry key or value, it saves what is there with SaveKey or
// SaveValue (many values of one action: TBackupBatch, one backup), and goes
// ahead only when that returned: a backup that cannot be written throws, and
// the fix must then not be made. A fix that rewrites a file saves the file
// first (SaveFile).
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
//   Restore reads as well. A file a fix rewrote is kept as "<id>.bak".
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
//   A batch (TBackupBatch: many values and keys one action changes, saved
//   as one backup) has the kind "values", the key below which they all lie
//   (one such key per root for a batch across roots, separated by a line
//   break, so "%0A" in the file), and the number of values and keys in the
//   value field; a copy of a file a fix
//   rewrote ("<id>.bak", SaveFile) has the kind "file", the file's full
//   path as its key and an empty view. A scheduled task's definition saved
//   before the task is deleted ("<id>.xml", SaveTask) has the kind "task",
//   the task's path as its key ("\Folder\Name") and an empty view.
//   Inside a field, "%" and the characters below 32 (tab, line breaks) are
//   written as "%" and two hex digits, so no field can split a line. The
//   window program and the console program may save at the same time: the
//   index is changed under its file's lock (ProfileFile::Lock), so neither
//   loses the other's line.
//
// Restore puts a fix back, in the view it was taken from: it creates the
// keys that are missing and writes the saved values over the ones there,
// deletes the values the backup records as not there before the fix
// (SaveValueBeforeWrite), and
// leaves everything else in the keys alone (a key that exists again is
// merged, never wiped), so restoring twice is harmless. The whole file is read and checked before anything is
// written: a damaged file, or one that names keys other than the fix's,
// restores nothing and the error says why.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/DateTimeText.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/ScheduledTasks.h"
#include "routines/RegFile.h"

namespace tw {

inline constexpr char kBackupFolderName[] = "Bak";
inline constexpr char kBackupIndexName[] = "Backups.txt";
inline constexpr char kBackupExportExtension[] = ".reg";
inline constexpr char kBackupOwnExtension[] = ".twreg";
inline constexpr char kBackupFileExtension[] = ".bak";
inline constexpr char kBackupTaskExtension[] = ".xml";

// A backup that cannot be made, listed or restored; the message says why in
// words for the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Key: the key with its values and subkeys; Value: one value; Values: many
// values below one key (TBackupBatch); File: a file's bytes (SaveFile);
// Task: a scheduled task's definition (SaveTask).
enum class BackupKind { Key, Value, Values, File, Task };

// One line of the index.
struct TBackupEntry {
  std::string Id;
  std::string When;
  std::string Page;
  std::string What;
  BackupKind Kind = BackupKind::Key;
  RegRoot Root = RegRoot::CurrentUser;
  std::string Path;  // below the root; the file's full path (File), the task's path (Task)
  RegView View = kBuildView;  // Bits64 or Bits32, never Native
  std::string ValueName;  // for BackupKind::Value
  size_t Count = 0;       // for BackupKind::Values: how many values and keys
  // For a batch across roots, the keys of the roots after the first.
  std::vector<std::pair<RegRoot, std::string>> MoreKeys;
};

// The key's full name as messages give it, with the view's suffix when the
// view is not this build's own (FullKeyName), its names shown escaped
// (ShownName).
std::string BackupKeyName(const TBackupEntry& entry);
// Where the fix was, as a list of backups shows it: the key's full name, and
// for a value backup the value after it: HKEY_CURRENT_USER\Software\Run,
// value "Spy" (the default value: ..., default value); for a batch the key
// below which its values lie and their number (..., 7164 values); for a
// file its path; for a task "scheduled task \Folder\Name".
std::string BackupPlace(const TBackupEntry& entry);

// The key with its values and its subkeys, each subkey after its parent, as
// sections of an export file. BackupError when the key or a subkey cannot be
// read; an empty list when the key does not exist.
std::vector<TRegFileKey> ExportKeyTree(Registry& registry, RegRoot root, std::string_view path,
                                       RegView view = RegView::Native);

class TBackups;

// Many values and keys that one action changes (an Apply of thousands of
// lines, the removal of an add-on), saved as one backup before the first of
// them changes: one file, one line of the index, and Restore puts every one
// of them back. Begun by TBackups::BeginBatch; every value and key about to
// be overwritten or deleted is added, and every value about to be written
// where there is none, then Save writes the backup, and only then may the
// changes be made. The values lie below one root, or below several when the
// batch was begun across roots. A value of the 32-bit
// view of a key 64-bit Windows keeps apart is written at the place that
// view keeps it (Bits32LayoutPath, Software\WOW6432Node\...), so the file
// stays an export that "reg import" merges into both views.
class TBackupBatch {
 public:
  // Reads the value as it is now; a missing key or value adds nothing
  // (nothing would be lost), and a value added twice is kept once.
  // BackupError when it cannot be read, or lies under another root than the
  // values before it.
  void AddValue(RegRoot root, std::string_view path, RegView view, std::string_view valueName);
  // As AddValue, and a value (or key) not there is recorded as not there,
  // so that the restore deletes the value the action is about to write.
  void AddValueBeforeWrite(RegRoot root, std::string_view path, RegView view, std::string_view valueName);
  // The key with its values and subkeys, before the action deletes it; a
  // missing key adds nothing. BackupError as AddValue.
  void AddKey(RegRoot root, std::string_view path, RegView view);
  // How many values and keys were added.
  size_t Size() const { return count_; }
  // Writes the backup; its id, or "" when nothing was added. BackupError
  // when it cannot be written: none of the changes may then be made.
  std::string Save();

 private:
  friend class TBackups;
  TBackupBatch(TBackups& backups, std::string page, std::string what, bool acrossRoots);
  void AddValueAs(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                  bool recordAbsence);
  // The section of the file for the key, made when new.
  size_t SectionFor(RegRoot root, const std::string& place);
  void CheckRoot(RegRoot root, const std::string& where) const;

  TBackups& backups_;
  std::string page_, what_;
  bool acrossRoots_;
  std::vector<TRegFileKey> sections_;
  // Root and lower-cased path -> its section; per section the lower-cased names in it.
  std::unordered_map<std::string, size_t> sectionOf_;
  std::vector<std::unordered_set<std::string>> namesOf_;
  size_t count_ = 0;
};

class TBackups {
 public:
  // `appPath` is the data folder, ending in a backslash; `locks` gives the
  // index's lock.
  TBackups(Registry& registry, FileSystem& files, ProfileFile& locks, std::string appPath,
           LocalTimeSource clock = LocalTimeNow);

  // The data folder + "Bak", without a trailing backslash, and the file of a
  // backup: "<id>.twreg", "<id>.bak" or "<id>.xml" when that one exists,
  // else "<id>.reg".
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

  // As SaveValue, and when there is no such value (or key) the backup says
  // that there was none, so that its restore deletes the value the fix is
  // about to write. Always an id; BackupError when it cannot be saved.
  std::string SaveValueBeforeWrite(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                                   std::string_view page, std::string_view what);

  // A batch of values to save as one backup (TBackupBatch); `page` and
  // `what` go into the index. Across roots, the batch may hold keys and
  // values of several roots (a removal that takes away the machine's and
  // the user's entries for one thing).
  TBackupBatch BeginBatch(std::string_view page, std::string_view what, bool acrossRoots = false);

  // Saves the bytes of the file at `path` (its full name) as they are
  // before a fix rewrites it, as "<id>.bak"; Restore writes them back there.
  // The id; BackupError when it cannot be saved.
  std::string SaveFile(std::string_view path, std::string_view bytes, std::string_view page, std::string_view what);

  // Saves a scheduled task's definition XML before the task is deleted, as
  // "<id>.xml"; Restore registers it again at its path through the Task
  // Scheduler UseTasks gave. The id; BackupError when it cannot be saved
  // (an empty definition, which could never be registered, among them).
  std::string SaveTask(std::string_view path, std::string_view xml, std::string_view page, std::string_view what);
  // The Task Scheduler that task backups are restored through.
  void UseTasks(ScheduledTasks& tasks) { tasks_ = &tasks; }

  // The index, oldest first; lines that do not read as a fix are left out.
  // Empty when there is no index yet; BackupError when it cannot be read.
  std::vector<TBackupEntry> List();

  // How long a save waits for another program's save to finish with the
  // index before it is refused.
  std::chrono::milliseconds LockWait{10000};

  // Puts the fix back (see above); a file backup writes the saved bytes over
  // the file at its path (a read-only one too, keeping its attributes). BackupError when there is no such backup,
  // its file is missing or damaged, or the registry refused a key or value
  // (the message names each, and says when running as administrator is
  // needed; the others were restored).
  void Restore(std::string_view id);

 private:
  friend class TBackupBatch;
  std::string Save(TBackupEntry entry, const std::vector<TRegFileKey>& keys);
  std::string SaveValueAs(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                          std::string_view page, std::string_view what, bool recordAbsence);
  // Creates the backup's file under a new id and adds its index line.
  std::string Store(TBackupEntry entry, std::string_view bytes, const char* extension);
  void RestoreFile(const TBackupEntry& entry);
  void RestoreTask(const TBackupEntry& entry);
  std::vector<std::string> ReadIndex();

  Registry& registry_;
  FileSystem& files_;
  ProfileFile& locks_;
  ScheduledTasks* tasks_ = nullptr;
  std::string appPath_;
  LocalTimeSource clock_;
  // The name of this program's last backup: many fixes in one second (an
  // Apply of thousands of lines) go on from its counter instead of trying
  // every taken name again.
  std::string lastStem_;
  int lastCounter_ = 0;
};

}  // namespace tw
