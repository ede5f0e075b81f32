#pragma once
// Signatures for tests: each path's verdict is set by the test (a path never
// set is NotSigned, or Missing when the file system has no file there), and
// every verification is counted, so a test sees what a cache saved.
#include <map>
#include <mutex>
#include <string>

#include "common/PathKey.h"
#include "platform/CodeSignatures.h"
#include "platform/FileSystem.h"

namespace tw {

class MemoryCodeSignatures final : public CodeSignatures {
 public:
  // `files`, when given, decides Missing: a path with no file there is
  // Missing whatever was set for it.
  explicit MemoryCodeSignatures(FileSystem* files = nullptr) : files_(files) {}

  TSignature Verify(const std::string& path) override {
    std::lock_guard lock(mutex_);
    ++calls_[PathKey(path)];
    if (files_ && !files_->FileSize(path)) return {SignatureState::Missing, {}, {}};
    auto found = verdicts_.find(PathKey(path));
    return found == verdicts_.end() ? TSignature{} : found->second;
  }

  void Set(const std::string& path, TSignature signature) {
    std::lock_guard lock(mutex_);
    verdicts_[PathKey(path)] = std::move(signature);
  }
  void SetSigned(const std::string& path, const std::string& signer) {
    Set(path, {SignatureState::Signed, signer, {}});
  }
  // How often `path` was verified; all paths together when "" is asked.
  int Calls(const std::string& path = {}) const {
    std::lock_guard lock(mutex_);
    if (!path.empty()) {
      auto found = calls_.find(PathKey(path));
      return found == calls_.end() ? 0 : found->second;
    }
    int total = 0;
    for (const auto& [key, count] : calls_) total += count;
    return total;
  }

 private:
  FileSystem* files_;
  mutable std::mutex mutex_;
  std::map<std::string, TSignature> verdicts_;
  std::map<std::string, int> calls_;
};

}  // namespace tw
