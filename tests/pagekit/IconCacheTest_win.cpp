// The shared icons: each picture is fetched from the system once per size,
// the shared image list fetches a slot's picture only when a view asks for
// that slot, and the system's pictures come at the size asked for.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "pagekit/DataModuleMain_win.h"
#include "pagekit/IconCache_win.h"

namespace tw {
namespace {

// Hands out a fresh icon per call, none for pictures without a library
// index, and counts the calls per picture and size.
struct CountingLoader {
  std::map<std::tuple<int, int, int>, int> calls;
  int total = 0;

  TIconCache::Loader Function() {
    return [this](TStockIcon icon, int size) -> HICON {
      ++calls[{icon.stockId, icon.libraryIndex, size}];
      ++total;
      return icon.libraryIndex < 0 ? nullptr : CopyIcon(LoadIcon(nullptr, IDI_APPLICATION));
    };
  }
};

// An icon's colour pixels, top row first; its width through `width`.
std::vector<uint32_t> Pixels(HICON icon, int& width) {
  width = 0;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  width = bitmap.bmWidth;
  std::vector<uint32_t> pixels(static_cast<size_t>(bitmap.bmWidth) * static_cast<size_t>(bitmap.bmWidth));
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmWidth;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  if (info.hbmColor)
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmWidth), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return pixels;
}

TEST(IconCache, FetchesEachPictureAndSizeOnceAndKeepsFailures) {
  CountingLoader loader;
  TIconCache cache(loader.Function());
  const HICON find16 = cache.Icon({SIID_FIND, 24}, 16);
  const HICON find32 = cache.Icon({SIID_FIND, 24}, 32);
  ASSERT_NE(find16, nullptr);
  ASSERT_NE(find32, nullptr);
  EXPECT_NE(find16, find32);
  // The same picture under another library index is another picture.
  EXPECT_NE(cache.Icon({SIID_FIND, 13}, 16), find16);
  EXPECT_EQ(cache.Icon({SIID_HELP}, 16), nullptr);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(cache.Icon({SIID_FIND, 24}, 16), find16);
    EXPECT_EQ(cache.Icon({SIID_FIND, 24}, 32), find32);
    EXPECT_EQ(cache.Icon({SIID_HELP}, 16), nullptr);
  }
  EXPECT_EQ(loader.total, 4);
  for (const auto& [key, count] : loader.calls) EXPECT_EQ(count, 1);
}

// The first window's icons are fetched on a worker: once each, pictures held
// already or asked for twice included, and taken by the first ask.
TEST(IconCache, PrefetchFetchesOnAWorkerOnceAndTheFirstAskTakesIt) {
  CountingLoader loader;
  TIconCache cache(loader.Function());
  const HICON held = cache.Icon({SIID_FIND, 24}, 16);
  cache.Prefetch({{{SIID_FIND, 24}, 16},
                  {{SIID_SHIELD, 100}, 16},
                  {{SIID_SHIELD, 100}, 16},
                  {{SIID_SHIELD, 100}, 32},
                  {{SIID_HELP}, 16}});
  const HICON shield = cache.Icon({SIID_SHIELD, 100}, 16);
  EXPECT_NE(shield, nullptr);
  EXPECT_EQ(loader.total, 4);
  EXPECT_EQ(cache.Icon({SIID_FIND, 24}, 16), held);
  EXPECT_EQ(cache.Icon({SIID_SHIELD, 100}, 16), shield);
  EXPECT_NE(cache.Icon({SIID_SHIELD, 100}, 32), nullptr);
  EXPECT_EQ(cache.Icon({SIID_HELP}, 16), nullptr);
  EXPECT_EQ(loader.total, 4) << "the prefetched pictures, the failed one included, are not fetched again";
  for (const auto& [key, count] : loader.calls) EXPECT_EQ(count, 1);

  // A prefetch nothing asks for ends with the cache, its icons with it.
  CountingLoader other;
  {
    TIconCache unused(other.Function());
    unused.Prefetch({{{SIID_WORLD, 15}, 16}});
  }
  EXPECT_EQ(other.total, 1);
}

TEST(ImageListMain, FetchesOnlyTheSlotsAskedForAndKeepsEveryIndex) {
  CountingLoader loader;
  TIconCache cache(loader.Function());
  TDataModuleMain dataModule(96, cache);
  HIMAGELIST list = dataModule.ImageListMain();
  EXPECT_EQ(ImageList_GetImageCount(list), TDataModuleMain::ImageListCount);
  EXPECT_EQ(loader.total, 0) << "nothing is fetched before a view asks";

  EXPECT_EQ(dataModule.UseImage(2), 2);
  EXPECT_EQ(dataModule.UseImage(14), 14);
  EXPECT_EQ(loader.total, 2);
  EXPECT_EQ(dataModule.UseImage(2), 2);
  EXPECT_EQ(loader.total, 2) << "a slot is filled once";
  EXPECT_EQ(dataModule.UseImage(-1), -1);
  EXPECT_EQ(loader.total, 2);

  // The navigation bar draws slots itself: same pictures, same cache.
  EXPECT_EQ(dataModule.SmallIcon(2), cache.Icon({SIID_APPLICATION, 4}, 16));
  EXPECT_EQ(loader.total, 2);

  // Slots showing the same picture share one fetch.
  for (int slot = 0; slot < TDataModuleMain::ImageListCount; ++slot) dataModule.UseImage(slot);
  EXPECT_EQ(ImageList_GetImageCount(list), TDataModuleMain::ImageListCount);
  EXPECT_LT(loader.total, TDataModuleMain::ImageListCount);
  for (const auto& [key, count] : loader.calls) EXPECT_EQ(count, 1);
}

TEST(ImageListMain, ScalesWithTheScreenAndFallsBackToTheProgramIcon) {
  TIconCache nothing([](TStockIcon, int) -> HICON { return nullptr; });
  TDataModuleMain dataModule(144, nothing);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(dataModule.ImageListMain(), &cx, &cy);
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(cy, 24);
  EXPECT_EQ(dataModule.UseImage(0), 0);
  EXPECT_EQ(dataModule.SmallIcon(0), dataModule.ProgramIconSmall());
  EXPECT_EQ(dataModule.SmallIcon(TDataModuleMain::ImageListCount), dataModule.ProgramIconSmall());
}

// The real shell: Wine's stock-icon call hands out nothing, so these come
// from the shell library, read at the size asked for.
TEST(ShellIcons, ComeAtTheSizeAskedForOrNotAtAll) {
  const std::vector<TStockIcon> pictures = {{SIID_FIND, 24}, {SIID_LOCK, 48}, {SIID_WORLD, 15}, {SIID_DELETE, 33}};
  for (const TStockIcon& picture : pictures) {
    for (int size : {16, 20, 24, 32, 48}) {
      HICON icon = LoadShellIcon(picture, size);
      ASSERT_NE(icon, nullptr) << picture.stockId << " at " << size;
      int width = 0;
      Pixels(icon, width);
      EXPECT_EQ(width, size) << picture.stockId;
      DestroyIcon(icon);
    }
  }
  SHSTOCKICONINFO info{};
  info.cbSize = sizeof info;
  if (SUCCEEDED(SHGetStockIconInfo(SIID_FIND, SHGSI_ICON | SHGSI_SMALLICON, &info)) && info.hIcon) {
    DestroyIcon(info.hIcon);
    GTEST_SKIP() << "this shell hands out stock icons; the library is not asked";
  }
  // The library's index counts as ExtractIconEx counts: the same picture.
  for (const TStockIcon& picture : pictures) {
    HICON extracted = nullptr;
    ASSERT_EQ(ExtractIconExA("shell32.dll", picture.libraryIndex, nullptr, &extracted, 1), 1u);
    int extractedWidth = 0, width = 0;
    const std::vector<uint32_t> expected = Pixels(extracted, extractedWidth);
    HICON icon = LoadShellIcon(picture, extractedWidth);
    EXPECT_EQ(Pixels(icon, width), expected) << "library index " << picture.libraryIndex;
    DestroyIcon(icon);
    DestroyIcon(extracted);
  }
  EXPECT_EQ(LoadShellIcon({SIID_FIND, 100000}, 16), nullptr);
  EXPECT_EQ(LoadShellIcon({SIID_FIND, -1}, 16), nullptr);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// The file-type icons of the lists: added after the fixed slots, one per
// name extension, whatever the command around the path looks like.
TEST(ImageListMain, GivesOneSlotPerFileTypeAfterTheFixedOnes) {
  TDataModuleMain dataModule(96);
  const int exe = dataModule.FileTypeImage("\"C:\\Program Files\\App\\app.exe\" /background");
  ASSERT_GE(exe, TDataModuleMain::ImageListCount);
  EXPECT_EQ(dataModule.FileTypeImage("C:\\other\\TOOL.EXE"), exe);
  const int text = dataModule.FileTypeImage("%SystemRoot%\\notes.txt");
  ASSERT_GE(text, TDataModuleMain::ImageListCount);
  EXPECT_NE(text, exe);
  EXPECT_EQ(ImageList_GetImageCount(dataModule.ImageListMain()), TDataModuleMain::ImageListCount + 2);
}

}  // namespace
}  // namespace tw
