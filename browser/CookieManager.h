#pragma once
// The cookie manager page as data: the cookies the browser keeps in the
// current user's cache, with their site, hits and times, deleted by their
// full address through the cache.
#include <cstdint>
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/PageText.h"
#include "platform/UrlCache.h"

namespace tw {

// The time shown when a cache time cannot be shown (zero, before 1980).
inline constexpr char kNoCacheTime[] = "01/01/80 12:00:00 AM";
// The small image of every row.
inline constexpr int kCookieImage = 20;

struct TCookieRow {
  std::string Address;      // the site: the source address after its first "@", without a final "/"
  std::string Hits;
  std::string Modified;
  std::string Expires;
  std::string FullAddress;  // what deleting names
  bool Checked = false;
};

class TCookieManager {
 public:
  explicit TCookieManager(TAppContext& context) : context_(context) {}

  static std::vector<std::string> Columns() { return {"Address", "Hits", "Modified", "Expires", "Full Address"}; }
  // A cache time as the list shows it: local time to two seconds, in the
  // user's formats; kNoCacheTime for zero or a time before 1980.
  static std::string CacheTimeText(uint64_t fileTime);
  static TCookieRow RowOf(const UrlCacheEntry& entry);

  // "Refresh": the list again from the cache. A cache that cannot be walked
  // gives an empty list.
  void ListCookies();
  // "Delete Items": every ticked cookie, then the list again. A cookie that
  // cannot be deleted is back after the rebuild.
  void DeleteChecked();
  // "Select All" / "Deselect All".
  void CheckAll(bool checked);
  // The list-wide items ("Select All", "Deselect All", "Delete Items").
  bool ListWideItemsEnabled() const { return !CookieList.empty(); }
  // "Open Directory": the cookie folder, when there is one.
  void OpenFolder();
  void ColumnClick(int column);

  TPageText Text() const;

  std::vector<TCookieRow> CookieList;
  int Selected = -1;

 private:
  TAppContext& context_;
};

}  // namespace tw
