#pragma once
// Searches over any FileSystem (the in-memory file tree in tests), one folder
// listing at a time. Several threads may search at once while nothing
// changes the tree.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSearch.h"

namespace tw {

// A folder listing over entries already at hand, handed out in their order.
class ListedFileSearch final : public FileSearch {
 public:
  explicit ListedFileSearch(std::vector<FileEntry> entries) : entries_(std::move(entries)) {}
  bool Next(FileEntry& entry) override {
    if (next_ >= entries_.size()) return false;
    entry = entries_[next_++];
    return true;
  }

 private:
  std::vector<FileEntry> entries_;
  size_t next_ = 0;
};

class MemoryFileSearcher final : public FileSearcher {
 public:
  explicit MemoryFileSearcher(FileSystem& files) : files_(files) {}

  std::unique_ptr<FileSearch> Open(const std::string& mask) override {
    ++opened_;
    std::vector<FileEntry> entries = files_.FindFiles(mask);
    if (entries.empty()) return nullptr;
    return std::make_unique<ListedFileSearch>(std::move(entries));
  }

  // How many searches were started.
  int Opened() const { return opened_; }

 private:
  FileSystem& files_;
  std::atomic<int> opened_{0};
};

}  // namespace tw
