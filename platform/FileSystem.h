#pragma once
// Files and folders as the features see them: directory entries with their
// attributes (as a find-first/find-next walk returns them), sizes, text files
// read and written as lines, the shell's file operations, moves and removals
// checked against junctions and links, the lock test, requests carried out
// at the next start of Windows, and 8.3 names.
//
// Paths are Windows paths ("C:\dir\file"); names compare without regard to
// letter case. A path holding a NUL byte is refused (FileError), since the
// system would cut it and act on another file.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// File attribute bits, with the values of the Win32 FILE_ATTRIBUTE_* constants.
namespace FileAttr {
inline constexpr uint32_t ReadOnly = 0x01;
inline constexpr uint32_t Hidden = 0x02;
inline constexpr uint32_t System = 0x04;
inline constexpr uint32_t Directory = 0x10;
inline constexpr uint32_t Archive = 0x20;
inline constexpr uint32_t Normal = 0x80;
inline constexpr uint32_t ReparsePoint = 0x400;  // a junction or a symbolic link
}  // namespace FileAttr

// One entry of a folder listing.
struct FileEntry {
  std::string name;  // the long name, without the folder
  uint32_t attributes = 0;
  uint64_t size = 0;  // 0 for folders
};

// The shell's file operations (the Win32 FO_* values) and the flags the
// program uses (FOF_*).
enum class FileLock { Free, InUse, Refused };

enum class ShellOp : uint32_t { Move = 1, Copy = 2, Delete = 3, Rename = 4 };
namespace ShellFlag {
inline constexpr uint32_t NoConfirmation = 0x0010;
inline constexpr uint32_t AllowUndo = 0x0040;  // delete: to the recycle bin
inline constexpr uint32_t FilesOnly = 0x0080;
}  // namespace ShellFlag

// Flags of a request carried out at the next start (the MOVEFILE_* values).
namespace RestartFlag {
inline constexpr uint32_t ReplaceExisting = 0x1;
inline constexpr uint32_t DelayUntilReboot = 0x4;
}  // namespace RestartFlag

// What tells a file changed since it was last seen without reading it: its
// size and last-write time (the system's count of 100 ns since 1601; the fake
// counts its writes).
struct FileStamp {
  uint64_t size = 0;
  uint64_t lastWrite = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Which file a path reached: the volume's serial number and the file's
// index on it, as the system gives them for an open file. Another file put
// in the place of the first has another identity, whatever its name.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a checked move or removal did (FileSystem::CheckedMove, CheckedRemove).
// Only Done changed anything.
enum class CheckedOutcome {
  Done,              // moved or removed
  Missing,           // nothing at the path
  Redirected,        // the path leads elsewhere: a junction or link on the way,
                     // the file itself a link, or another file than the
                     // identity the caller took earlier
  TargetRedirected,  // (move) the folder moved into leads elsewhere
  TargetTaken,       // (move) something of the new name is there already
  Failed             // refused or failed otherwise: no rights, held open, a
                     // folder, no folder to move into
};

// A file that could not be read or written; the message names the file.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The entries matching the mask (a folder plus a pattern with "*" and "?",
  // e.g. "C:\dir\*.*"), in the order the system returns them, including "."
  // and ".." where the system lists them. Empty when nothing matches or the
  // folder does not exist.
  virtual std::vector<FileEntry> FindFiles(const std::string& mask) = 0;
  // Attributes of a file or folder; nothing when it does not exist.
  virtual std::optional<uint32_t> Attributes(const std::string& path) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  // Size of a file in bytes; nothing when it is no file.
  virtual std::optional<uint64_t> FileSize(const std::string& path) = 0;
  // Size and last-write time of a file; nothing when it is no file.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;

  // The file's lines (CR, LF or CR LF end a line). FileError when it cannot be read.
  virtual std::vector<std::string> ReadLines(const std::string& path) = 0;
  // Replaces the file with the lines, each ended by CR LF. FileError when it
  // cannot be written; the old file is then left as it was. The lines are
  // written to a new file beside it first (CreateNewFile under a name no
  // file has), which then takes its place (MoveReplacing): no other file is
  // ever opened, overwritten or removed on the way.
  void WriteLines(const std::string& path, const std::vector<std::string>& lines);
  // Replaces the file with exactly these bytes, the same way as WriteLines.
  void WriteBytes(const std::string& path, std::string_view bytes);

  // Makes a file holding exactly `bytes`, only when nothing of that name
  // exists: an existing file or folder is never opened (NameTaken). Failed
  // when the system refused otherwise (no such folder, no rights, disk
  // full); nothing of the new file is then left.
  enum class CreateResult { Created, NameTaken, Failed };
  virtual CreateResult CreateNewFile(const std::string& path, std::string_view bytes) = 0;
  // Adds the bytes at the end of an existing file (a log or index that
  // grows by lines). False when there is no such file, or it is read-only,
  // held open by another program, or the write failed; nothing is added
  // then.
  virtual bool AppendToFile(const std::string& path, std::string_view bytes) = 0;
  // Puts the file `from` in the place of `to` (same folder or volume),
  // replacing the file there. False when refused (`to` is a folder, read-only
  // or held open; `from` is missing or held open): both then stay as they were.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;

  // The file's bytes as they are. FileError when it cannot be read or holds
  // more than `limit` bytes (outside input must not size an allocation).
  virtual std::string ReadBytes(const std::string& path, uint64_t limit) = 0;

  // (Not "DeleteFile": <windows.h> would rename it to DeleteFileA.)
  virtual bool CreateFolder(const std::string& path) = 0;

  // Whether a user without administrator rights may put files into the
  // folder or change what is there (for a file: change the file): true for
  // a folder in a user's own
  // profile or one whose rights were opened to Users, false for Program
  // Files, the Windows folder or a folder made by CreateAdminOnlyFolder.
  // Every account counts but Administrators, SYSTEM and the system's
  // installer, and the program's own account while it runs elevated (an
  // administrator's account is no standard user's). A folder not made yet
  // is judged by the nearest one above it: who may make it there, and what
  // it would be handed down. True when it cannot be told (rights that
  // cannot be read): a folder is trusted only on proof.
  virtual bool WritableByStandardUsers(const std::string& folder) = 0;
  // Makes the folder (its parent must exist) owned by Administrators, with
  // full control for Administrators and SYSTEM alone, handed down to what is
  // made inside and nothing taken from the parent. False when anything of
  // that name exists or the system refused (a program that is not elevated
  // may not give a folder that owner).
  virtual bool CreateAdminOnlyFolder(const std::string& folder) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  virtual bool RemoveFolder(const std::string& path) = 0;

  // SHFileOperation with one source and one target (the target is ignored
  // for Delete). 0 on success, otherwise the shell's non-zero code. A delete
  // with AllowUndo moves the file to the recycle bin after the shell asks.
  virtual int ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) = 0;

  // Moves and removals of files at paths that someone else may change (a
  // finding, a file picked by the user, a quarantined file's way back) act
  // on exactly the file the path names: the file is opened without
  // following a junction or link, the name the system gives the open file
  // must be the path asked for (so nothing on the way leads elsewhere), the
  // file may not be a link itself, and where the caller took its identity
  // earlier it must be the same file. The act is then made through that
  // open file, so a folder swapped afterwards changes nothing.
  //
  // Opens the file or folder at the path so and closes it again: Done (with
  // its identity, when asked for), Missing, Redirected, or Failed when it
  // cannot be opened.
  virtual CheckedOutcome CheckedOpen(const std::string& path, FileIdentity* identity = nullptr) = 0;
  // The identity of what CheckedOpen opens; nothing unless Done.
  std::optional<FileIdentity> CheckedIdentity(const std::string& path);
  // Gives the file `from` the full path `to`, whose folder must exist and is
  // opened the same checked way; a file of that name is never replaced. On
  // another volume the file is copied into a new file there and then
  // removed; a copy whose original cannot be removed is taken away again.
  virtual CheckedOutcome CheckedMove(const std::string& from, const std::string& to,
                                     std::optional<FileIdentity> expected = std::nullopt) = 0;
  // Deletes the file for good (a read-only one too).
  virtual CheckedOutcome CheckedRemove(const std::string& path,
                                       std::optional<FileIdentity> expected = std::nullopt) = 0;

  // Whether the file can be opened for reading and writing without sharing:
  // Free (also for a folder or a missing file), InUse (held open by someone,
  // or read-only), or Refused (this user may not write it: a file in a
  // system folder or under Program Files for a program not run as
  // administrator).
  virtual FileLock LockState(const std::string& path) = 0;
  // MoveFileEx with DelayUntilReboot: the system records the request (an empty
  // `to` deletes the file) and carries it out at the next start.
  virtual bool MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) = 0;
  // The 8.3 form of an existing path; "" when it does not exist. (Whether a
  // name that is already 8.3 keeps its letter case depends on the volume.)
  virtual std::string ShortPath(const std::string& path) = 0;

  // Conveniences over Attributes and LockState.
  bool FileExists(const std::string& path);
  bool IsLocked(const std::string& path) { return LockState(path) != FileLock::Free; }
  bool FolderExists(const std::string& path);
};

// Throws FileError when the path holds a NUL byte.
void RequireNoNulPath(std::string_view path);

}  // namespace tw
