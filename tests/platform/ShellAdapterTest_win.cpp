// The real shell adapter where the contract cannot look: Explorer's window
// on a folder, and a shortcut file's time after it was read.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

FILETIME WriteTimeOf(const std::string& path) {
  FILETIME written{};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  if (file == INVALID_HANDLE_VALUE) return written;
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  return written;
}

// A shortcut whose target is gone comes as it stores it, with no search for
// where the target went, and its file keeps its bytes and its time.
TEST(ShellAdapterTest, ABrokenShortcutIsReadAsStoredAndLeftAsItWas) {
  Win32Target target;
  Platform platform = target.Get();
  const std::string dir = target.ScratchFolder();
  const std::string program = dir + "Moved Away\\app.exe";
  const std::string link = dir + "App.lnk";
  ASSERT_TRUE(platform.files.CreateFolder(dir + "Moved Away"));
  platform.files.WriteLines(program, {"MZ"});
  target.MakeShortcut(link, program, "-tray");
  ASSERT_TRUE(platform.files.RemoveFile(program));
  ASSERT_TRUE(platform.files.RemoveFolder(dir + "Moved Away"));
  // An old time, so a rewrite at any moment of this run would show.
  HANDLE file = CreateFileA(link.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SYSTEMTIME old{2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME oldTime{};
  SystemTimeToFileTime(&old, &oldTime);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &oldTime));
  CloseHandle(file);
  const std::string bytes = platform.files.ReadBytes(link, 1 << 20);

  for (int round = 0; round < 2; ++round) {
    const ShortcutInfo info = platform.shell.ReadShortcut(link);
    EXPECT_EQ(info.result, 0);
    EXPECT_EQ(info.target, program);
    EXPECT_EQ(info.arguments, "-tray");
  }
  EXPECT_EQ(platform.files.ReadBytes(link, 1 << 20), bytes);
  const FILETIME now = WriteTimeOf(link);
  EXPECT_EQ(CompareFileTime(&now, &oldTime), 0);
}

// The window Explorer opens, found by its title (the folder's name).
HWND WaitForWindow(const char* title) {
  // Up to half a minute: a busy machine starts a program slowly.
  for (int tries = 0; tries < 600; ++tries) {
    if (HWND window = FindWindowA(nullptr, title)) return window;
    Sleep(50);
  }
  return nullptr;
}

// Explorer reads the folder and the file to select from its command line:
// each arrives whole, blanks and all.
TEST(ShellAdapterTest, ExplorerShowsTheFolderWithBlanksInItsPath) {
  Win32Target target;
  Platform platform = target.Get();
  const std::string dir = target.ScratchFolder();
  const struct {
    const char* folder;
    const char* file;
  } cases[] = {{"Tw Shown One", "app one.exe"}, {"Tw Shown, Two", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = dir + c.folder;
    ASSERT_TRUE(platform.files.CreateFolder(folder));
    std::string file;
    if (*c.file) {
      file = folder + "\\" + c.file;
      platform.files.WriteLines(file, {"MZ"});
    }
    ASSERT_TRUE(platform.shell.ExploreFolder(folder + "\\", file));
    HWND window = WaitForWindow(c.folder);
    EXPECT_NE(window, nullptr);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace
}  // namespace tw::testing
