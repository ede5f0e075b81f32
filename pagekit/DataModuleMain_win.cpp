#include "pagekit/DataModuleMain_win.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/Text.h"
#include "routines/FileTypeIcon_win.h"

namespace tw {
namespace {

// The stock icon of every index of ImageListMain, and the index of a like
// icon in the shell's own library for shells whose stock-icon call hands out
// nothing. The navigation items use 2, 4, 15-18, 20-22, 24, 25, 28, 31-33,
// 37, 38, 42 and 43; the others are there for the pages' lists.
constexpr std::array<TStockIcon, TDataModuleMain::ImageListCount> kStockIcons = {{
    {SIID_DOCNOASSOC, 2}, // 0  document
    {SIID_DOCASSOC, 3},   // 1  document of a known type
    {SIID_APPLICATION, 4}, // 2  Process Manager
    {SIID_FOLDER, 5},     // 3  folder
    {SIID_LOCK, 48},       // 4  Quarantine Manager
    {SIID_DRIVEFIXED, 8}, // 5  drive
    {SIID_WARNING, 47},    // 6  warning
    {SIID_ERROR, 105},      // 7  error
    {SIID_INFO, 25},       // 8  information
    {SIID_DRIVENET, 11},   // 9  network drive
    {SIID_DELETE, 33},     // 10 delete
    {SIID_FOLDEROPEN, 6}, // 11 open folder
    {SIID_SHIELD, 100},     // 12 shield
    {SIID_FIND, 24},       // 13 find
    {SIID_HELP, 25},       // 14 help
    {SIID_MYNETWORK, 35},  // 15 BHO/Browser ActiveX
    {SIID_FIND, 24},       // 16 Process Online Search
    {SIID_MYNETWORK, 16},  // 17 Active Ports
    {SIID_SERVER, 14},     // 18 System Service
    {SIID_RENAME, 2},     // 19 rename
    {SIID_DRIVENET, 19},   // 20 Net Sniffer
    {SIID_APPLICATION, 128}, // 21 Startup Manager
    {SIID_DOCNOASSOC, 77}, // 22 Cookie Manager
    {SIID_LINK, 31},       // 23 link
    {SIID_DESKTOPPC, 17},  // 24 Home
    {SIID_FOLDEROPEN, 21}, // 25 Shell Extensions
    {SIID_PRINTER, 18},    // 26 printer
    {SIID_SETTINGS, 0},   // 27 settings
    {SIID_DOCASSOC, 130},   // 28 System Association
    {SIID_RECYCLER, 33},   // 29 recycle bin
    {SIID_RECYCLERFULL, 98}, // 30 full recycle bin
    {SIID_WORLD, 15},      // 31 Browser Settings
    {SIID_DOCNOASSOC, 55}, // 32 Scan Report
    {SIID_SOFTWARE, 65},   // 33 Software Uninstaller
    {SIID_STACK, 77},      // 34 stack
    {SIID_USERS, 107},      // 35 users
    {SIID_KEY, 48},        // 36 key
    {SIID_WORLD, 99},      // 37 Browser Extensions
    {SIID_SETTINGS, 0},   // 38 Options
    {SIID_SERVERSHARE, 16}, // 39 share
    {SIID_NETWORKCONNECT, 19}, // 40 connection
    {SIID_IMAGEFILES, 113}, // 41 pictures
    {SIID_DELETE, 33},     // 42 File Sweeper
    {SIID_SHIELD, 105},     // 43 Popguard
    {SIID_MEDIAAUDIODVD, 112}, // 44 media
    {SIID_LOCK, 100},       // 45 lock
    {SIID_AUTOLIST, 40},   // 46 list
    {SIID_STUFFEDFOLDER, 122}, // 47 full folder
}};


}  // namespace

HICON CreateIconFromPicture(const Picture& picture) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.size;
  header.bV5Height = -picture.size;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  // Icons take straight (not premultiplied) alpha.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t p = picture.pixels[i];
    const uint32_t a = p >> 24;
    if (a == 0) {
      out[i] = 0;
      continue;
    }
    auto ch = [&](int shift) { return std::min<uint32_t>(255, ((p >> shift) & 255) * 255 / a); };
    out[i] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
  }
  HBITMAP mask = CreateBitmap(picture.size, picture.size, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

namespace {
// The program icon at `size`: the program's own icon resource (the same
// picture, drawn at build time) when the running program has one, else drawn now.
HICON ProgramIcon(int size) {
  if (FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), RT_GROUP_ICON))
    if (HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)))
      return icon;
  return CreateIconFromPicture(DrawProgramIcon(size));
}
}  // namespace

TDataModuleMain::TDataModuleMain(int dpi, TIconCache& icons) : icons_(icons), smallSize_(MulDiv(16, dpi, 96)) {
  programSmall_ = ProgramIcon(smallSize_);
  programLarge_ = ProgramIcon(MulDiv(32, dpi, 96));
}

HIMAGELIST TDataModuleMain::ImageListMain() {
  if (!imageListMain_) {
    // Every slot exists from the start, so indexes hold; a slot stays blank
    // until it is first asked for.
    imageListMain_ = ImageList_Create(smallSize_, smallSize_, ILC_COLOR32 | ILC_MASK, ImageListCount, 8);
    ImageList_SetImageCount(imageListMain_, ImageListCount);
  }
  return imageListMain_;
}

TDataModuleMain::~TDataModuleMain() {
  if (imageListMain_) ImageList_Destroy(imageListMain_);
  if (programSmall_) DestroyIcon(programSmall_);
  if (programLarge_) DestroyIcon(programLarge_);
}

int TDataModuleMain::FileTypeImage(std::string_view command) {
  // Lists ask again at every paint: a command seen before costs one look-up.
  const std::string text(command);
  if (const auto seen = commandSlots_.find(text); seen != commandSlots_.end()) return seen->second;
  // The shell is asked by name only, so the icon is the extension's.
  const std::string type = AsciiLower(FileTypeOfCommand(command));
  auto known = typeSlots_.find(type);
  if (known == typeSlots_.end()) {
    int slot = -1;
    if (HICON icon = GetFileTypeIcon(command, true)) {
      slot = ImageList_ReplaceIcon(ImageListMain(), -1, icon);
      DestroyIcon(icon);
    }
    known = typeSlots_.emplace(type, slot).first;
  }
  commandSlots_.emplace(text, known->second);
  return known->second;
}

HICON TDataModuleMain::SmallIcon(int slot) {
  if (slot < 0 || slot >= ImageListCount) return programSmall_;
  HICON icon = icons_.Icon(kStockIcons[static_cast<size_t>(slot)], smallSize_);
  return icon ? icon : programSmall_;
}

void TDataModuleMain::Prefetch(const std::vector<int>& slots, std::vector<std::pair<TStockIcon, int>> others) {
  for (int slot : slots)
    if (slot >= 0 && slot < ImageListCount) others.emplace_back(kStockIcons[static_cast<size_t>(slot)], smallSize_);
  icons_.Prefetch(std::move(others));
}

int TDataModuleMain::UseImage(int slot) {
  if (slot >= 0 && slot < ImageListCount && !filled_[static_cast<size_t>(slot)]) {
    ImageList_ReplaceIcon(ImageListMain(), slot, SmallIcon(slot));
    filled_[static_cast<size_t>(slot)] = true;
  }
  return slot;
}

}  // namespace tw
