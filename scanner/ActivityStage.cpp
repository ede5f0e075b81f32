// The browser activity stage: the browser's cache of downloaded content.
// Cached text files from listed sites are "Cache Tracking Cookie" findings,
// cached scripts "File From Restricted Site".
#include "common/SiteMatch.h"
#include "common/Text.h"
#include "scanner/ScanDriver.h"

namespace tw {
namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

const std::vector<TScanDriver::SiteKey>& TScanDriver::SiteKeys() {
  const SignatureTable& table = context_.signatures.SiteDb;
  if (siteKeysFrom_ != &table || siteKeys_.size() != table.size()) {
    siteKeys_.clear();
    siteKeys_.reserve(table.size());
    for (const std::string& line : table) siteKeys_.push_back({KeyOf(line), ValueOf(line)});
    siteKeysFrom_ = &table;
  }
  return siteKeys_;
}

void TScanDriver::ExamineCacheEntry(const UrlCacheEntry& entry) {
  // An entry without a local file ends the stage after it.
  if (!entry.localFileName) SkipActivityStage = true;
  const std::string local = entry.localFileName.value_or("");
  page_.LEntry = RightOfChar(RightOfChar(local, 0, '\\'), 0, ':');
  context_.view.Refresh();
  const std::string_view host = HostOfAddress(entry.sourceUrl);
  for (const SiteKey& site : SiteKeys()) {
    if (!SiteMatchesHost(site.key, host)) continue;
    // This stage counts site matches, not cache entries.
    AddProcessed(1);
    if (EndsWith(local, ".txt")) {
      AddFound();
      AddRow(kCacheTrackingCookie, site.value, "Low", entry.sourceUrl, kCacheEntryImage);
    }
    if (EndsWith(local, ".js")) {
      AddFound();
      AddRow(kFileFromRestrictedSite, site.value, "Medium", entry.sourceUrl, kCacheEntryImage);
    }
    context_.view.Refresh();
  }
}

void TScanDriver::RunActivityStage() {
  const int start = page_.TotalP.Position;
  int count = 0;
  UrlCacheEntry entry;
  uint32_t code = UrlCacheError::None;
  // No search handle: nothing to walk.
  std::unique_ptr<UrlCacheSearch> search = context_.system.urlCache.FindFirst(entry, code);
  if (search) {
    ExamineCacheEntry(entry);
    ++count;
    // Any failure ends the walk; "buffer too small" never gets here, the
    // search retries with the size asked for.
    while (!SkipActivityStage) {
      code = search->Next(entry);
      if (code == UrlCacheError::None) {
        ExamineCacheEntry(entry);
        ++count;
        page_.CurrentP.SetPosition(page_.CurrentP.Position + count);
        if (page_.TotalP.Position < start + 100 && count % 2 == 1) page_.TotalP.SetPosition(page_.TotalP.Position + 1);
        UpdatePercent();
        context_.view.Refresh();
      }
      context_.view.ProcessMessages();
      if (code != UrlCacheError::None) break;
    }
  }
  SetTotal(start + 100);
  context_.view.Refresh();
}

}  // namespace tw
