#pragma once
// An in-memory browser cache for tests: entries in insertion order, entries
// without a local file, deletion by source address, entries in use that
// deletion leaves, and the failures the system's cache calls can give (no
// search handle, an error part-way).
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UrlCache.h"

namespace tw {

class MemoryUrlCache final : public UrlCache {
 public:
  // A content walk gives every entry (as Wine does); a cookie walk the
  // entries whose address starts with "Cookie:".
  std::unique_ptr<UrlCacheSearch> FindFirst(UrlCacheEntry& first, uint32_t& error,
                                            UrlCacheWalk walk = UrlCacheWalk::Content) override {
    ++searches_;
    if (firstError_ != UrlCacheError::None) {
      error = firstError_;
      return nullptr;
    }
    std::vector<UrlCacheEntry> walked;
    for (const UrlCacheEntry& entry : entries_)
      if (walk == UrlCacheWalk::Content || IsCookieAddress(entry.sourceUrl)) walked.push_back(entry);
    if (walked.empty()) {
      error = UrlCacheError::NoMoreItems;
      return nullptr;
    }
    auto search = std::make_unique<Search>(std::move(walked), failFrom_, failCode_);
    error = search->Next(first);
    if (error != UrlCacheError::None) return nullptr;
    return search;
  }

  bool DeleteEntry(const std::string& sourceUrl) override {
    deleted_.push_back(sourceUrl);
    auto it = Find(sourceUrl);
    if (it == entries_.end() || std::find(held_.begin(), held_.end(), sourceUrl) != held_.end()) return false;
    entries_.erase(it);
    return true;
  }
  bool HasEntry(const std::string& sourceUrl) override { return Find(sourceUrl) != entries_.end(); }

  // Test set-up.
  void Add(std::string sourceUrl, std::optional<std::string> localFileName, uint32_t entryType = 1) {
    entries_.push_back({std::move(sourceUrl), std::move(localFileName), entryType});
  }
  void Add(UrlCacheEntry entry) { entries_.push_back(std::move(entry)); }
  // The entry is in use (a download reads it): deleting it fails and it stays.
  void Hold(std::string sourceUrl) { held_.push_back(std::move(sourceUrl)); }
  // FindFirst returns no handle and this code.
  void FailFirst(uint32_t code) { firstError_ = code; }
  // From the entry at `index` on (counted from 0), every Next answers `code`
  // and the walk never moves past it, as a failing system call would.
  void FailFrom(size_t index, uint32_t code) {
    failFrom_ = index;
    failCode_ = code;
  }

  // Inspection.
  const std::vector<UrlCacheEntry>& Entries() const { return entries_; }
  const std::vector<std::string>& DeleteRequests() const { return deleted_; }
  int Searches() const { return searches_; }

 private:
  std::vector<UrlCacheEntry>::iterator Find(const std::string& sourceUrl) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const UrlCacheEntry& e) { return e.sourceUrl == sourceUrl; });
  }
  static bool IsCookieAddress(const std::string& address) {
    constexpr std::string_view prefix = "cookie:";
    if (address.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
  }

  class Search final : public UrlCacheSearch {
   public:
    Search(std::vector<UrlCacheEntry> entries, size_t failFrom, uint32_t failCode)
        : entries_(std::move(entries)), failFrom_(failFrom), failCode_(failCode) {}
    uint32_t Next(UrlCacheEntry& entry) override {
      if (next_ >= failFrom_ && failCode_ != UrlCacheError::None) return failCode_;
      if (next_ >= entries_.size()) return UrlCacheError::NoMoreItems;
      entry = entries_[next_++];
      return UrlCacheError::None;
    }

   private:
    std::vector<UrlCacheEntry> entries_;
    size_t next_ = 0;
    size_t failFrom_;
    uint32_t failCode_;
  };

  std::vector<UrlCacheEntry> entries_;
  std::vector<std::string> deleted_;
  std::vector<std::string> held_;
  uint32_t firstError_ = UrlCacheError::None;
  size_t failFrom_ = static_cast<size_t>(-1);
  uint32_t failCode_ = UrlCacheError::None;
  int searches_ = 0;
};

}  // namespace tw
