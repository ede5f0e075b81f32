#pragma once
// The system's icons, fetched once per run and shared. Every picture the
// frame and the pages take from the shell (the navigation bar, the image list
// of the lists, the tool bars, the home page and the banner) comes through
// one cache, so a picture asked for by several views is fetched once, and
// only when a view first needs it. Under Wine each fetch costs about a
// millisecond, which is why start-up fetches only what the first window
// shows, and those on a worker while the window is being made (Prefetch).
#include <windows.h>

#include <functional>
#include <map>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tw {

// A stock icon of the shell, with the index of a like icon in the shell's
// own library (shell32.dll) for shells whose stock-icon call hands out
// nothing (Wine); -1 for none. `systemIcon`, when set, is the system's own
// icon of that name (LoadIcon's IDI_*), tried before the library.
struct TStockIcon {
  int stockId;
  int libraryIndex = -1;
  const char* systemIcon = nullptr;
};

// Fetches `icon` at `size` x `size` pixels from the system; the caller owns
// the result. nullptr when neither the stock icon nor the library icon exists.
HICON LoadShellIcon(TStockIcon icon, int size);

// Icons by picture and size, each fetched at most once (a failed fetch is not
// repeated) and destroyed with the cache. User-interface thread only; the
// loader alone may also run on the prefetch's worker.
class TIconCache {
 public:
  using Loader = std::function<HICON(TStockIcon icon, int size)>;
  explicit TIconCache(Loader loader = &LoadShellIcon) : loader_(std::move(loader)) {}
  ~TIconCache();
  TIconCache(const TIconCache&) = delete;
  TIconCache& operator=(const TIconCache&) = delete;

  // Starts fetching `wanted` (picture and size) on a worker, so that the
  // first window's icons are read while the window is being made. The first
  // Icon call waits for the worker and takes its icons. Pictures already
  // held, or asked for twice, are fetched once.
  void Prefetch(std::vector<std::pair<TStockIcon, int>> wanted);
  // The icon at `size` pixels, owned by the cache; nullptr when there is none.
  HICON Icon(TStockIcon icon, int size);

 private:
  using Key = std::tuple<int, int, const char*, int>;
  static Key KeyOf(TStockIcon icon, int size) { return {icon.stockId, icon.libraryIndex, icon.systemIcon, size}; }
  // Waits for a running prefetch and keeps what it fetched.
  void TakePrefetched();

  Loader loader_;
  std::map<Key, HICON> icons_;
  std::thread prefetch_;
  std::vector<std::pair<Key, HICON>> prefetched_;  // the worker's, until taken
};

// The program's one cache.
TIconCache& SharedIcons();

}  // namespace tw
