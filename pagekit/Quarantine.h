#pragma once
// The quarantine: the folder "Quarantine" in the data folder
// (pagekit/DataFolder.h) that removed files are
// moved into, and its register, section "Quarantine" of Common.ini, one line
// per quarantined file: the name it has in the folder = where it came from.
//
// The quarantine never loses a file:
// - the folder is made before the first move;
// - a file whose name is already taken in the folder or the register is kept
//   beside the other one under a free name ("x(2).exe"), and its register
//   value is then its whole original path rather than its folder, so restore
//   gives it its own name back;
// - a file's register line is written before it is moved, and taken back
//   only when nothing arrived in the folder: no file ever sits in the folder
//   without its line, even when the register refuses a later write;
// - restore makes a missing original folder again and never overwrites a
//   file that has since appeared at the original place;
// - a file is moved in, back or deleted only as the file its path names
//   (FileSystem::CheckedMove, CheckedRemove): a path that leads through a
//   junction or link, the quarantine folder's included, is refused and
//   nothing moves;
// - a failed restore or delete keeps its register line.
//
// Register lines split at the first "=": a key cannot hold one, a folder can.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"

namespace tw {

inline constexpr char kQuarantineSection[] = "Quarantine";
inline constexpr char kQuarantineFolderName[] = "Quarantine";

// One line of the register.
struct TQuarantineEntry {
  std::string StoredName;    // the key: the file's name in the quarantine folder
  std::string OriginalPath;  // the value: the original folder ending in "\", or the whole original path
};

// The original name and full path a register entry restores to.
std::string OriginalFileName(const TQuarantineEntry& entry);
std::string OriginalFullPath(const TQuarantineEntry& entry);

// True when `path` names one file by an absolute path and nothing else: a
// drive or network path (not a device path "\\.\..."), no wildcard, no "."
// or ".." step, no empty step, no character that Windows refuses in a name,
// no device name ("CON", "nul.txt", "COM1") and no step ending in a dot or a
// blank (Windows would drop them and reach another file), not ending in a
// separator. The
// shell would act on every match of a wildcard and on a whole folder, so
// nothing else is ever handed to it.
bool IsPlainFilePath(std::string_view path);

// The folder part of a path with its trailing backslash, and the name after it.
std::string FolderOf(std::string_view path);
std::string FileNameOf(std::string_view path);

enum class QuarantineResult {
  Moved,          // in the folder and registered
  NotAFile,       // the path does not name one file (see IsPlainFilePath)
  NotFound,       // no such file
  InQuarantine,   // the file is already inside the quarantine folder
  NoFolder,       // the quarantine folder could not be made
  Redirected,     // the path leads elsewhere (a junction or link on the way,
                  // the file a link, or another file than the one expected);
                  // nothing moved
  FolderRedirected,  // the quarantine folder leads elsewhere; nothing moved
  MoveFailed,     // the file was not moved; it is where it was
  CopyLeft,       // it was copied in but the original could not be removed:
                  // both are there, the copy registered under its stored name
  RegisterFailed  // the register could not be written; the file was not moved
};

enum class RestoreResult {
  Restored,     // back at its original path, register line gone
  Missing,      // the quarantined file is gone; the line stays
  TargetTaken,  // a file of that name is at the original place; nothing moved
  TargetRedirected,  // the original folder, or one above it, is a junction or
                     // link: it may lead anywhere; nothing moved
  Failed        // it was not moved; the file and the line stay
};

// One message naming every failure, one per line; past the first fifteen
// only how many more there were.
std::string FailureSummary(const std::vector<std::string>& failures);

class TQuarantine {
 public:
  // `appPath` is the data folder, ending in a backslash.
  TQuarantine(FileSystem& files, IniFile& ini, std::string appPath);

  // The data folder + "Quarantine", without a trailing backslash.
  std::string Folder() const { return appPath_ + kQuarantineFolderName; }
  // The data folder + "Quarantine\" + name.
  std::string PathOf(std::string_view storedName) const;

  // The register lines, in file order; lines without a key are left out.
  std::vector<TQuarantineEntry> ReadRegister() const;

  // Registers the file and moves it into the quarantine; `storedName` gets
  // the name it was given there (also for CopyLeft). With `expected` (the
  // identity taken when the file was found) only that very file is moved.
  QuarantineResult QuarantineFile(const std::string& path, std::string* storedName = nullptr,
                                  std::optional<FileIdentity> expected = std::nullopt);

  // Moves the file back to its original path (making the folder when it is
  // gone) and deletes its register line.
  RestoreResult Restore(const TQuarantineEntry& entry);

  // Deletes the quarantined file for good and its register line. False when
  // the file is still there afterwards (the line then stays). A line whose
  // file is already gone is simply deleted.
  bool Delete(const TQuarantineEntry& entry);

 private:
  // Makes the folder and any missing folder above it. Redirected when a
  // step that is there is a junction or link: nothing is made through one.
  enum class FolderState { Ready, Redirected, Failed };
  FolderState EnsureFolder(std::string folder);
  // A register key that names a file inside the folder (a hand-written line
  // could hold "..\" or a wildcard).
  bool IsStoredNameSafe(std::string_view storedName) const;
  std::optional<std::string> FreeName(const std::string& wanted) const;

  FileSystem& files_;
  IniFile& ini_;
  std::string appPath_;
};

}  // namespace tw
