#pragma once
// The system's icons, fetched once per run and shared. Every picture the
// frame and the pages take from the shell (the navigation bar, the image list
// of the lists, the tool bars, the home page and the banner) comes through
// one cache, so a picture asked for by several views is fetched once, and
// only when a view first needs it. Under Wine each fetch costs several
// milliseconds, which is why start-up fetches only what the first window shows.
#include <windows.h>

#include <functional>
#include <map>
#include <tuple>

namespace tw {

// A stock icon of the shell, with the index of a like icon in the shell's
// own library (shell32.dll) for shells whose stock-icon call hands out
// nothing (Wine); -1 for none.
struct TStockIcon {
  int stockId;
  int libraryIndex = -1;
};

// Fetches `icon` at `size` x `size` pixels from the system; the caller owns
// the result. nullptr when neither the stock icon nor the library icon exists.
HICON LoadShellIcon(TStockIcon icon, int size);

// Icons by picture and size, each fetched at most once (a failed fetch is not
// repeated) and destroyed with the cache. User-interface thread only.
class TIconCache {
 public:
  using Loader = std::function<HICON(TStockIcon icon, int size)>;
  explicit TIconCache(Loader loader = &LoadShellIcon) : loader_(std::move(loader)) {}
  ~TIconCache();
  TIconCache(const TIconCache&) = delete;
  TIconCache& operator=(const TIconCache&) = delete;

  // The icon at `size` pixels, owned by the cache; nullptr when there is none.
  HICON Icon(TStockIcon icon, int size);

 private:
  Loader loader_;
  std::map<std::tuple<int, int, int>, HICON> icons_;
};

// The program's one cache.
TIconCache& SharedIcons();

}  // namespace tw
