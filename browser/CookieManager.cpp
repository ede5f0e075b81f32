#include "browser/CookieManager.h"

#include "common/DateTimeText.h"
#include "common/ListSort.h"
#include "routines/OpenDirectory.h"
#include "routines/SystemFolders.h"

namespace tw {

namespace {

// At most this many characters of a site, as the list keeps them.
constexpr size_t kMaxSiteLength = 260;

std::string SortText(const TCookieRow& row, int key) {
  switch (key) {
    case -1: return row.Address;
    case 0: return row.Hits;
    case 1: return row.Modified;
    case 2: return row.Expires;
    default: return row.FullAddress;
  }
}

}  // namespace

std::string TCookieManager::CacheTimeText(uint64_t fileTime) {
  if (fileTime == 0) return kNoCacheTime;
  std::optional<LocalTime> local = LocalTimeOfFileTime(fileTime);
  if (!local || local->Year < 1980) return kNoCacheTime;
  // The cache keeps times to two seconds. Years past 2107, which that format
  // cannot hold, still show as the dates they are.
  local->Second &= ~1;
  return DateTimeText(*local);
}

TCookieRow TCookieManager::RowOf(const UrlCacheEntry& entry) {
  TCookieRow row;
  const size_t at = entry.sourceUrl.find('@');
  std::string site = at == std::string::npos ? entry.sourceUrl : entry.sourceUrl.substr(at + 1);
  if (site.size() > kMaxSiteLength) site.resize(kMaxSiteLength);
  if (!site.empty() && site.back() == '/') site.pop_back();
  row.Address = std::move(site);
  row.Hits = std::to_string(entry.hitRate);
  row.Modified = CacheTimeText(entry.lastModifiedTime);
  row.Expires = CacheTimeText(entry.expireTime);
  row.FullAddress = entry.sourceUrl;
  return row;
}

void TCookieManager::ListCookies() {
  CookieList.clear();
  Selected = -1;
  UrlCacheEntry entry;
  uint32_t error = UrlCacheError::None;
  // The walk closes its search handle however it ends.
  std::unique_ptr<UrlCacheSearch> search = context_.urlCache.FindFirst(entry, error, UrlCacheWalk::Cookies);
  if (!search) return;
  do {
    if (entry.entryType & kCookieCacheEntry) CookieList.push_back(RowOf(entry));
  } while (search->Next(entry) == UrlCacheError::None);
}

void TCookieManager::DeleteChecked() {
  for (const TCookieRow& row : CookieList)
    if (row.Checked) context_.urlCache.DeleteEntry(row.FullAddress);
  ListCookies();
}

void TCookieManager::CheckAll(bool checked) {
  for (TCookieRow& row : CookieList) row.Checked = checked;
}

void TCookieManager::OpenFolder() {
  OpenDirectoryOf(context_.platform, GetCookieFolder(context_.platform.registry));
}

void TCookieManager::ColumnClick(int column) {
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  SortListRows(CookieList, Selected, SystemCollation(), order, SortText);
}

TPageText TCookieManager::Text() const {
  TPageText text;
  text.Columns = Columns();
  for (const TCookieRow& row : CookieList)
    text.Rows.push_back({row.Address, row.Hits, row.Modified, row.Expires, row.FullAddress});
  return text;
}

}  // namespace tw
