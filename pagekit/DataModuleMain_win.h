#pragma once
// TDataModuleMain: the shared small images, used by the navigation bar and
// the pages' lists by fixed index, and the program's own icons. Every image
// is a system stock icon or a picture drawn by the program itself.
#include <windows.h>
#include <commctrl.h>

#include <bitset>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pagekit/IconCache_win.h"
#include "pagekit/art/Pictures.h"

namespace tw {

// An icon from one of the program's own pictures (the caller destroys it).
HICON CreateIconFromPicture(const Picture& picture);

class TDataModuleMain {
 public:
  static constexpr int ImageListCount = 48;

  explicit TDataModuleMain(int dpi, TIconCache& icons = SharedIcons());
  ~TDataModuleMain();
  TDataModuleMain(const TDataModuleMain&) = delete;
  TDataModuleMain& operator=(const TDataModuleMain&) = delete;

  // The small images of the lists and tool buttons: ImageListCount slots by
  // fixed index. A slot shows its picture once a view has asked UseImage
  // for it; the picture is fetched then, the first time, so pictures no view
  // shows are never fetched. The list itself is made at the first ask (the
  // common controls library is not needed before the window shows).
  HIMAGELIST ImageListMain();
  // Readies a slot of ImageListMain for showing and gives it back; a
  // negative index (no image) comes back as it is.
  int UseImage(int slot);
  // A slot after the fixed ones holding the small icon of the file type a
  // command runs (GetFileTypeIcon): one slot per file name extension, added
  // the first time that type is asked for. -1 when the shell has no icon.
  int FileTypeImage(std::string_view command);
  // A slot's picture as a small icon, for views that draw it themselves (the
  // navigation bar); owned by the cache. The program icon when the system
  // has no such picture.
  HICON SmallIcon(int slot);
  // A system picture at `size` pixels, through the same cache.
  HICON Icon(TStockIcon icon, int size) { return icons_.Icon(icon, size); }
  // Starts fetching the small pictures of `slots` and the pictures of
  // `others` (picture and size) on a worker (TIconCache::Prefetch).
  void Prefetch(const std::vector<int>& slots, std::vector<std::pair<TStockIcon, int>> others);

  HICON ProgramIconSmall() const { return programSmall_; }
  HICON ProgramIconLarge() const { return programLarge_; }

 private:
  TIconCache& icons_;
  int smallSize_;
  HIMAGELIST imageListMain_ = nullptr;
  std::bitset<ImageListCount> filled_;
  std::map<std::string, int> typeSlots_;     // extension, lower case -> slot
  std::map<std::string, int> commandSlots_;  // command text -> slot
  HICON programSmall_ = nullptr;
  HICON programLarge_ = nullptr;
};

}  // namespace tw
