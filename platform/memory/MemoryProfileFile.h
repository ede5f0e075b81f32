#pragma once
// INI files kept in a MemoryFileSystem, read and written line by line the way
// the system's private-profile calls do. A held lock is its lock file in the
// file tree, made by its first take (refused where this user may not make
// it) and removed by its last release, as the real adapter's is.
#include <map>
#include <mutex>

#include "platform/ProfileFile.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryLocks.h"

namespace tw {

class MemoryProfileFile final : public ProfileFile {
 public:
  // Fakes that share `locks` play programs on one machine.
  explicit MemoryProfileFile(MemoryFileSystem& files,
                             std::shared_ptr<MemoryLocks> locks = std::make_shared<MemoryLocks>())
      : files_(files), locks_(std::move(locks)) {}

  std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view fallback) override;
  void WriteString(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) override;
  void DeleteKey(const std::string& file, std::string_view section, std::string_view key) override;
  std::vector<std::string> ReadSection(const std::string& file, std::string_view section) override;
  std::shared_ptr<void> Lock(const std::string& file, std::chrono::milliseconds wait) override;

  const std::shared_ptr<MemoryLocks>& Locks() const { return locks_; }

 private:
  struct HeldLockFile;

  MemoryFileSystem& files_;
  std::shared_ptr<MemoryLocks> locks_;
  // The lock files this fake's holders keep, by the lock's name.
  std::mutex lockFilesMutex_;
  std::map<std::string, std::weak_ptr<HeldLockFile>> lockFiles_;
};

}  // namespace tw
