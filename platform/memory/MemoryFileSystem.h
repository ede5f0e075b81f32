#pragma once
// An in-memory file tree that behaves as the Windows file system and shell do
// for the program: drives, case-blind names, generated 8.3 names, read-only
// files, files held open by another process, a recycle bin, and restart
// requests recorded in the registry where Windows keeps them.
//
// Rights, as Windows gives them to a program: a standard user (the default)
// reads every file but changes only what lies in folders a standard user may
// write: not under C:\Program Files (both), C:\WINDOWS, or a folder made
// by CreateAdminOnlyFolder, and not under a folder the test closes with
// SetWritableByStandardUsers; everywhere else (the user's profile, a folder
// the test opens) it creates, changes, moves and deletes as an administrator
// does. An administrator may change everything. A folder's setting holds for
// everything beneath it unless a folder below has its own. DenyAccess shuts
// every user out of one file or folder, as its permissions would.
//
// Junctions (MakeJunction): a folder that leads to another. A path through
// one reaches the target's files, with the target's rights; the junction
// itself is listed as a folder with the reparse-point attribute, and
// removing it removes the link alone. A test may remove and make one again
// between two calls, as a user who prepares the ground would, or during a
// checked move or removal (OnCheckedStep). The checked calls open a path as
// Windows does without following: a junction anywhere on the way, the file
// included, makes the path lead elsewhere; what they act on is the file
// they opened, wherever it has been put since.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tw {

class MemoryRegistry;

class MemoryFileSystem final : public FileSystem {
 public:
  enum class User { Standard, Administrator };

  // With a registry, MoveAtRestart records its requests there, in the value
  // PendingFileRenameOperations, as Windows does, with this user's rights in
  // that registry: a standard user is refused.
  explicit MemoryFileSystem(MemoryRegistry* registry = nullptr, User user = User::Standard);
  ~MemoryFileSystem() override;

  // The same files as an administrator, or a standard user, changes them.
  // Valid while this object lives.
  MemoryFileSystem& Administrator() { return As(User::Administrator); }
  MemoryFileSystem& StandardUser() { return As(User::Standard); }

  std::vector<FileEntry> FindFiles(const std::string& mask) override;
  std::optional<uint32_t> Attributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::vector<std::string> ReadLines(const std::string& path) override;
  CreateResult CreateNewFile(const std::string& path, std::string_view bytes) override;
  bool AppendToFile(const std::string& path, std::string_view bytes) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  std::string ReadBytes(const std::string& path, uint64_t limit) override;
  bool CreateFolder(const std::string& path) override;
  bool WritableByStandardUsers(const std::string& folder) override;
  bool CreateAdminOnlyFolder(const std::string& folder) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  int ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) override;
  CheckedOutcome CheckedOpen(const std::string& path, FileIdentity* identity = nullptr) override;
  CheckedOutcome CheckedMove(const std::string& from, const std::string& to,
                             std::optional<FileIdentity> expected = std::nullopt) override;
  CheckedOutcome CheckedRemove(const std::string& path, std::optional<FileIdentity> expected = std::nullopt) override;
  FileLock LockState(const std::string& path) override;
  bool MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) override;
  std::string ShortPath(const std::string& path) override;

  // Test set-up and inspection.
  // Writes a file with exactly these bytes, making its folders, whatever the
  // user's rights (as an installer would); false when refused (a read-only
  // or open file is there).
  bool PutFile(const std::string& path, const std::string& bytes);
  // Whether standard users may change what lies in the folder and beneath
  // it (the folder need not exist yet); for a file, what
  // WritableByStandardUsers says of it (rights of its own).
  // Makes `link` a junction to the folder `target` (which need not exist);
  // false when `link` exists or its folder does not.
  bool MakeJunction(const std::string& link, const std::string& target);
  void SetWritableByStandardUsers(const std::string& folder, bool writable);
  // The file or folder (made when missing) refuses every user: it cannot be
  // opened, listed, changed, moved or deleted, nor anything made inside.
  void DenyAccess(const std::string& path);
  // The folder (made when missing) tells names apart by letter case, as a
  // folder made case-sensitive on Windows 10 does: "Spy.exe" and "spy.exe"
  // are two files there, and neither is reached by the other's spelling.
  void SetCaseSensitive(const std::string& folder);
  // The file's bytes; nothing when it is no file.
  std::optional<std::string> FileBytes(const std::string& path);
  // Another process opens the file without sharing / closes it again.
  void HoldOpen(const std::string& path);
  void Release(const std::string& path);
  // The file may not be written by this user (a system folder's file for a
  // program not run as administrator); opening it to write is refused.
  void DenyWriting(const std::string& path);
  // The answer the shell's delete-to-recycle-bin question gets (default yes).
  void SetRecycleAnswer(bool yes);
  // Paths moved to the recycle bin, in order.
  const std::vector<std::string>& RecycleBin() const;
  // Runs with the path before each CreateNewFile: a test plays another
  // program that takes the name first.
  void BeforeCreateNewFile(std::function<void(const std::string&)> hook);
  // Runs with the path at each step of a checked move or removal: Open
  // before the file is opened (another program changes the path after the
  // caller looked at it), Act between the check and the act (it changes the
  // path while the file is held open).
  enum class CheckedStep { Open, Act };
  void OnCheckedStep(std::function<void(CheckedStep, const std::string&)> hook);

  struct Node;
  struct Store;

 private:
  MemoryFileSystem(std::shared_ptr<Store> store, User user);
  MemoryFileSystem& As(User user);
  std::shared_ptr<Node> Find(const std::string& path);
  std::shared_ptr<Node> FindFollowing(const std::string& path, int hops);
  // The folder a junction leads to (through a chain of them); nullptr when
  // it leads nowhere or round in a loop.
  std::shared_ptr<Node> Followed(std::shared_ptr<Node> node, int hops);
  std::shared_ptr<Node> FindParent(const std::string& path, std::string& leaf);
  // The node at the path reached without following a junction, as the
  // checked calls open it: Missing, Redirected (a junction on the way or at
  // the end) or Failed (shut to every user) leave `node` empty.
  CheckedOutcome OpenChecked(const std::string& path, std::shared_ptr<Node>& node);
  void RunCheckedStep(CheckedStep step, const std::string& path);
  std::shared_ptr<Node> AddNode(Node& folder, const std::string& name, bool folderNode);
  bool MakeFolder(const std::string& path, bool checkRights);
  // Whether this user may add to, change or remove what lies in the folder.
  bool MayChangeIn(const Node& folder) const;
  // ... and change or remove this file or folder.
  bool MayChange(const Node& node) const;

  std::shared_ptr<Store> store_;
  User user_;
  bool otherOf_ = false;  // made by As, over another's files
  // Made on first use by As: the standard user's and the administrator's.
  std::unique_ptr<MemoryFileSystem> views_[2];
};

}  // namespace tw
