#pragma once
// The browser's cache (the WinINet URL cache): walking its content entries
// or its cookies, deleting one entry with its local file, and asking
// whether an entry is there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tw {

// Error codes of the cache calls, with the values of the Win32 ERROR_* constants.
namespace UrlCacheError {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t InsufficientBuffer = 122;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t NoMoreItems = 259;
}  // namespace UrlCacheError

// The fields of one cache entry (INTERNET_CACHE_ENTRY_INFOA) the program uses.
struct UrlCacheEntry {
  std::string sourceUrl;                    // lpszSourceUrlName, as stored
  std::optional<std::string> localFileName;  // lpszLocalFileName; absent for entries without a file
  uint32_t entryType = 0;                    // CacheEntryType
  uint32_t hitRate = 0;                      // dwHitRate
  // File times (100-nanosecond steps since 1601, UTC); 0 when not set.
  uint64_t lastModifiedTime = 0;             // LastModifiedTime
  uint64_t expireTime = 0;                   // ExpireTime
};

// The cookie bit of an entry's type (COOKIE_CACHE_ENTRY).
inline constexpr uint32_t kCookieCacheEntry = 0x100000;

// What a walk goes over: the content entries (no search pattern), or the
// cookies (the "Cookie:" pattern: Windows leaves cookies out of a walk
// without a pattern).
enum class UrlCacheWalk { Content, Cookies };

// An open walk over the cache. Closed when the object goes away.
class UrlCacheSearch {
 public:
  virtual ~UrlCacheSearch() = default;
  // The next entry: UrlCacheError::None with `entry` filled, or the call's
  // error code (NoMoreItems at the end). A "buffer too small" answer is dealt
  // with inside: the call is repeated with the size the system asks for.
  virtual uint32_t Next(UrlCacheEntry& entry) = 0;
};

class UrlCache {
 public:
  virtual ~UrlCache() = default;
  // Starts a walk and fills the first entry. nullptr when the system returns
  // no search handle; `error` then holds its code (NoMoreItems for an empty
  // cache).
  virtual std::unique_ptr<UrlCacheSearch> FindFirst(UrlCacheEntry& first, uint32_t& error,
                                                    UrlCacheWalk walk = UrlCacheWalk::Content) = 0;
  // DeleteUrlCacheEntry: removes the entry named by its source address and
  // its local file. False when there is no such entry or it could not go.
  virtual bool DeleteEntry(const std::string& sourceUrl) = 0;
  // Whether the cache holds an entry of that source address (an entry that
  // cannot be asked about is taken as there).
  virtual bool HasEntry(const std::string& sourceUrl) = 0;
};

}  // namespace tw
