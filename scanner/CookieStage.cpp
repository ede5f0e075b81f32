// The cookie stage: the browser's cookie files, one text file per cookie set;
// a cookie whose host line names a listed site or one of its sub-domains is
// a "Tracking Cookie".
#include "common/SiteMatch.h"
#include "common/Text.h"
#include "routines/SystemFolders.h"
#include "scanner/ScanDriver.h"

namespace tw {
namespace {

// A cookie file is a few kilobytes; anything far larger is no cookie file
// and is not read.
constexpr uint64_t kMaxCookieFileSize = 4u << 20;
// Folders under a cookie folder are not nested deeper than this when sized.
constexpr int kMaxSizeDepth = 32;

// The total size of everything matching the mask; a plain folder counts with
// everything inside it.
uint64_t MatchingSize(FileSystem& files, const std::string& mask, int depth) {
  uint64_t total = 0;
  const std::string folder = mask.substr(0, mask.find_last_of('\\') + 1);
  for (const FileEntry& entry : files.FindFiles(mask)) {
    total += entry.size;
    if (entry.attributes == FileAttr::Directory && !entry.name.empty() && entry.name[0] != '.' &&
        depth < kMaxSizeDepth)
      total += MatchingSize(files, folder + entry.name + "\\*.*", depth + 1);
  }
  return total;
}

std::vector<std::string> CookieLines(FileSystem& files, const std::string& path) {
  try {
    const std::optional<uint64_t> size = files.FileSize(path);
    if (!size || *size > kMaxCookieFileSize) return {};
    return files.ReadLines(path);
  } catch (...) {
    return {};
  }
}

}  // namespace

void TScanDriver::RunCookieStage() {
  FileSystem& files = context_.system.files;
  const std::string folder = GetCookieFolder(context_.system.registry);
  std::vector<std::string> names;
  if (!folder.empty()) {
    if (std::unique_ptr<FileSearch> search = context_.system.searcher.Open(folder + "\\*.txt")) {
      FileEntry entry;
      while (search->Next(entry)) {
        const bool isFolder = entry.attributes & FileAttr::Directory;
        const std::string path = folder + "\\" + entry.name;
        const uint64_t size = isFolder ? MatchingSize(files, path, 0) : entry.size;
        // An empty cookie file ends the search.
        if (size == 0) break;
        AddProcessed(1);
        if (!isFolder) names.push_back(entry.name);
      }
    }
  }
  context_.view.Refresh();

  const int start = page_.TotalP.Position;
  const int64_t n = static_cast<int64_t>(names.size());
  for (int64_t i = 0; i < n; ++i) {
    const std::string path = folder + "\\" + names[static_cast<size_t>(i)];
    page_.LEntry = path;
    SetItemProgress(start, i, n);
    context_.view.Refresh();
    // The host line is the third; a shorter file has none and matches nothing.
    const std::vector<std::string> lines = CookieLines(files, path);
    if (lines.size() < 3) continue;
    const std::string_view host = HostOfAddress(lines[2]);
    for (const SiteKey& site : SiteKeys()) {
      if (!SiteMatchesHost(site.key, host)) continue;
      AddFound();
      AddRow(kTrackingCookie, site.value, "Low", path, kTrackingCookieImage);
    }
    context_.view.Refresh();
  }
}

}  // namespace tw
