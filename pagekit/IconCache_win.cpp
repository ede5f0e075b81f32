#include "pagekit/IconCache_win.h"

#include <shellapi.h>

#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace tw {
namespace {

// The shell's library and the names of its icon groups, in the order
// ExtractIconEx counts them: the library's index N is the Nth group. The
// library is loaded in this process already (the stock-icon call just before
// reached it), so an icon is read from memory at exactly the size wanted instead of the file
// being opened and searched again for every icon.
class ShellLibrary {
 public:
  ShellLibrary() {
    module_ = GetModuleHandleA("shell32.dll");
    if (!module_) module_ = LoadLibraryExA("shell32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module_) EnumResourceNamesA(module_, RT_GROUP_ICON, &ShellLibrary::AddGroup, reinterpret_cast<LONG_PTR>(this));
  }
  ShellLibrary(const ShellLibrary&) = delete;
  ShellLibrary& operator=(const ShellLibrary&) = delete;

  HICON Icon(int index, int size) const {
    if (index < 0 || static_cast<size_t>(index) >= groups_.size()) return nullptr;
    HRSRC group = FindResourceA(module_, groups_[static_cast<size_t>(index)].c_str(), RT_GROUP_ICON);
    auto* directory = group ? static_cast<BYTE*>(LockResource(LoadResource(module_, group))) : nullptr;
    if (!directory) return nullptr;
    // The group's picture nearest the size; it is scaled when none fits exactly.
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC picture = id ? FindResourceA(module_, MAKEINTRESOURCEA(id), RT_ICON) : nullptr;
    auto* bits = picture ? static_cast<BYTE*>(LockResource(LoadResource(module_, picture))) : nullptr;
    if (!bits) return nullptr;
    return CreateIconFromResourceEx(bits, SizeofResource(module_, picture), TRUE, 0x00030000, size, size,
                                    LR_DEFAULTCOLOR);
  }

 private:
  static BOOL CALLBACK AddGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR self) {
    // Numbered groups are kept in the "#N" form FindResource takes.
    std::string group(1, '#');
    if (IS_INTRESOURCE(name))
      group += std::to_string(reinterpret_cast<ULONG_PTR>(name));
    else
      group = name;
    reinterpret_cast<ShellLibrary*>(self)->groups_.push_back(std::move(group));
    return TRUE;
  }

  HMODULE module_ = nullptr;
  std::vector<std::string> groups_;
};

}  // namespace

HICON LoadShellIcon(TStockIcon icon, int size) {
  SHSTOCKICONINFO info{};
  info.cbSize = sizeof info;
  const UINT which = size > GetSystemMetrics(SM_CXSMICON) ? SHGSI_LARGEICON : SHGSI_SMALLICON;
  if (SUCCEEDED(SHGetStockIconInfo(static_cast<SHSTOCKICONID>(icon.stockId), SHGSI_ICON | which, &info)) &&
      info.hIcon) {
    // The shell hands out its small or large size; any other size is read
    // again from the icon's resource rather than stretched.
    if (HICON sized = static_cast<HICON>(
            CopyImage(info.hIcon, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE | LR_COPYDELETEORG)))
      return sized;
    return info.hIcon;
  }
  if (icon.systemIcon) {
    // The system's copy is shared and never destroyed; the cache owns a copy.
    if (HANDLE shared = LoadImageA(nullptr, icon.systemIcon, IMAGE_ICON, size, size, LR_SHARED))
      if (HICON copy = CopyIcon(static_cast<HICON>(shared))) return copy;
  }
  static const ShellLibrary library;
  return library.Icon(icon.libraryIndex, size);
}

TIconCache::~TIconCache() {
  TakePrefetched();
  for (auto& [key, icon] : icons_)
    if (icon) DestroyIcon(icon);
}

void TIconCache::Prefetch(std::vector<std::pair<TStockIcon, int>> wanted) {
  TakePrefetched();
  std::vector<std::pair<TStockIcon, int>> missing;
  std::set<Key> seen;
  for (const auto& [icon, size] : wanted) {
    const Key key = KeyOf(icon, size);
    if (!icons_.count(key) && seen.insert(key).second) missing.emplace_back(icon, size);
  }
  if (missing.empty()) return;
  try {
    prefetch_ = std::thread([this, missing = std::move(missing)] {
      try {
        for (const auto& [icon, size] : missing)
          prefetched_.emplace_back(KeyOf(icon, size), loader_(icon, size));
      } catch (...) {
        // What was not fetched is fetched when first asked for.
      }
    });
  } catch (const std::system_error&) {
    // No worker: each icon is fetched when first asked for, as without a prefetch.
  }
}

void TIconCache::TakePrefetched() {
  if (!prefetch_.joinable()) return;
  prefetch_.join();
  for (auto& [key, icon] : prefetched_) icons_.emplace(key, icon);
  prefetched_.clear();
}

HICON TIconCache::Icon(TStockIcon icon, int size) {
  TakePrefetched();
  const Key key = KeyOf(icon, size);
  auto found = icons_.find(key);
  if (found == icons_.end()) found = icons_.emplace(key, loader_(icon, size)).first;
  return found->second;
}

TIconCache& SharedIcons() {
  static TIconCache cache;
  return cache;
}

}  // namespace tw
