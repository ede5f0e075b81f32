// The browser cache through WinINet: FindFirstUrlCacheEntryA /
// FindNextUrlCacheEntryA (no search pattern, or "Cookie:" for the cookies),
// DeleteUrlCacheEntryA, GetUrlCacheEntryInfoA.
#include <windows.h>
#include <wininet.h>

#include <vector>

#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// An entry is its header plus a few texts; anything larger than this is not
// believed, so a bad size can never make a huge allocation.
constexpr DWORD kMaxEntrySize = 1u << 20;
// A "buffer too small" answer is followed by this many calls at the size the
// system asks for (an entry may grow between two calls).
constexpr int kSizeRetries = 4;

// Memory for one entry, aligned for the structure at its start.
class EntryBuffer {
 public:
  EntryBuffer() : words_(4096 / sizeof(uint64_t)) {}
  INTERNET_CACHE_ENTRY_INFOA* Info() { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(words_.data()); }
  DWORD Size() const { return static_cast<DWORD>(words_.size() * sizeof(uint64_t)); }
  bool Grow(DWORD size) {
    if (size <= Size() || size > kMaxEntrySize) return false;
    words_.assign((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    return true;
  }

 private:
  std::vector<uint64_t> words_;
};

void Fill(INTERNET_CACHE_ENTRY_INFOA& info, UrlCacheEntry& entry) {
  entry.sourceUrl = info.lpszSourceUrlName ? info.lpszSourceUrlName : "";
  if (info.lpszLocalFileName)
    entry.localFileName = info.lpszLocalFileName;
  else
    entry.localFileName.reset();
  entry.entryType = info.CacheEntryType;
  entry.hitRate = info.dwHitRate;
  const auto time = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  entry.lastModifiedTime = time(info.LastModifiedTime);
  entry.expireTime = time(info.ExpireTime);
}

// Calls `ask` with the buffer, growing it to the size the system asks for.
// Returns 0 or the call's error code.
template <typename Ask>
uint32_t AskGrowing(EntryBuffer& buffer, Ask ask) {
  for (int attempt = 0; attempt <= kSizeRetries; ++attempt) {
    DWORD size = buffer.Size();
    if (ask(buffer.Info(), &size)) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || !buffer.Grow(size)) return error;
  }
  return ERROR_INSUFFICIENT_BUFFER;
}

class Win32UrlCacheSearch final : public UrlCacheSearch {
 public:
  explicit Win32UrlCacheSearch(HANDLE search) : search_(search) {}
  ~Win32UrlCacheSearch() override { FindCloseUrlCache(search_); }

  uint32_t Next(UrlCacheEntry& entry) override {
    const uint32_t error = AskGrowing(buffer_, [&](INTERNET_CACHE_ENTRY_INFOA* info, DWORD* size) {
      return FindNextUrlCacheEntryA(search_, info, size) != FALSE;
    });
    if (error == 0) Fill(*buffer_.Info(), entry);
    return error;
  }

 private:
  HANDLE search_;
  EntryBuffer buffer_;
};

class Win32UrlCache final : public UrlCache {
 public:
  std::unique_ptr<UrlCacheSearch> FindFirst(UrlCacheEntry& first, uint32_t& error, UrlCacheWalk walk) override {
    EntryBuffer buffer;
    HANDLE search = nullptr;
    // The cookie container's prefix; Wine matches it with its letter case.
    const char* pattern = walk == UrlCacheWalk::Cookies ? "Cookie:" : nullptr;
    error = AskGrowing(buffer, [&](INTERNET_CACHE_ENTRY_INFOA* info, DWORD* size) {
      search = FindFirstUrlCacheEntryA(pattern, info, size);
      return search != nullptr;
    });
    if (!search) return nullptr;
    Fill(*buffer.Info(), first);
    return std::make_unique<Win32UrlCacheSearch>(search);
  }

  bool DeleteEntry(const std::string& sourceUrl) override {
    if (sourceUrl.find('\0') != std::string::npos) return false;
    return DeleteUrlCacheEntryA(sourceUrl.c_str()) != FALSE;
  }

  bool HasEntry(const std::string& sourceUrl) override {
    // No such address can be stored.
    if (sourceUrl.find('\0') != std::string::npos) return false;
    // Asked with no buffer, an entry that is there answers "buffer too small".
    DWORD size = 0;
    if (GetUrlCacheEntryInfoA(sourceUrl.c_str(), nullptr, &size)) return true;
    return GetLastError() != ERROR_FILE_NOT_FOUND;
  }
};

}  // namespace

std::unique_ptr<UrlCache> CreateWin32UrlCache() { return std::make_unique<Win32UrlCache>(); }

}  // namespace tw
