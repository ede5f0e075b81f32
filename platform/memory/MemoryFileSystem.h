#pragma once
// An in-memory file tree that behaves as the Windows file system and shell do
// for the program: drives, case-blind names, generated 8.3 names, read-only
// files, files held open by another process, a recycle bin, and restart
// requests recorded in the registry where Windows keeps them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tw {

class Registry;

class MemoryFileSystem final : public FileSystem {
 public:
  // With a registry, MoveAtRestart records its requests there, in the value
  // PendingFileRenameOperations, as Windows does, with that registry's
  // rights: a standard user is refused.
  explicit MemoryFileSystem(Registry* registry = nullptr);
  ~MemoryFileSystem() override;

  std::vector<FileEntry> FindFiles(const std::string& mask) override;
  std::optional<uint32_t> Attributes(const std::string& path) override;
  bool SetAttributes(const std::string& path, uint32_t attributes) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  std::vector<std::string> ReadLines(const std::string& path) override;
  CreateResult CreateNewFile(const std::string& path, std::string_view bytes) override;
  bool AppendToFile(const std::string& path, std::string_view bytes) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  std::string ReadBytes(const std::string& path, uint64_t limit) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  int ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) override;
  FileLock LockState(const std::string& path) override;
  bool MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) override;
  std::string ShortPath(const std::string& path) override;

  // Test set-up and inspection.
  // Writes a file with exactly these bytes, making its folders; false when refused.
  bool PutFile(const std::string& path, const std::string& bytes);
  // The file's bytes; nothing when it is no file.
  std::optional<std::string> FileBytes(const std::string& path);
  // Another process opens the file without sharing / closes it again.
  void HoldOpen(const std::string& path);
  void Release(const std::string& path);
  // The file may not be written by this user (a system folder's file for a
  // program not run as administrator); opening it to write is refused.
  void DenyWriting(const std::string& path);
  // The answer the shell's delete-to-recycle-bin question gets (default yes).
  void SetRecycleAnswer(bool yes) { recycleAnswer_ = yes; }
  // Paths moved to the recycle bin, in order.
  const std::vector<std::string>& RecycleBin() const { return recycled_; }
  // Runs with the path before each CreateNewFile: a test plays another
  // program that takes the name first.
  void BeforeCreateNewFile(std::function<void(const std::string&)> hook) { beforeCreateNew_ = std::move(hook); }

  struct Node;

 private:
  std::shared_ptr<Node> Find(const std::string& path);
  std::shared_ptr<Node> FindParent(const std::string& path, std::string& leaf);
  std::shared_ptr<Node> AddNode(Node& folder, const std::string& name, bool folderNode);

  Registry* registry_;
  std::map<std::string, std::shared_ptr<Node>> drives_;  // "C:" upper-cased
  std::vector<std::string> recycled_;
  bool recycleAnswer_ = true;
  std::function<void(const std::string&)> beforeCreateNew_;
};

}  // namespace tw
