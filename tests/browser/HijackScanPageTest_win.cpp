// The hijack report page under Wine with a real shortcut: a browser pinned to
// the task bar with an address after it is a row; "Clear Arguments" saves the
// .lnk in Bak\ and leaves it starting the browser alone, and the backup's
// restore brings the address back.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <fstream>

#include "browser/HijackScanPage_win.h"
#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "routines/ShellRoutines.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

class HijackScanPageTest : public test::RealAppTest {};

TEST_F(HijackScanPageTest, ABrowserShortcutIsListedClearedAndRestored) {
  const std::string pinned = GetSpecialFolderPath(context.platform.shell, Csidl::AppData) +
                             "\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
  SHCreateDirectoryExA(nullptr, pinned.c_str(), nullptr);
  CreateDirectoryA((app + "Chrome").c_str(), nullptr);
  const std::string browser = app + "Chrome\\chrome.exe";
  std::ofstream(browser) << "MZ";
  const std::string link = pinned + "\\Tw Chrome.lnk";
  const std::string arguments = "--profile-directory=Default http://hijack.example.com/start";
  testing::Win32Target target;
  target.MakeShortcut(link, browser, arguments);

  auto page = PlacePage<THijackScanPage>(kHijackPage);
  page->Refresh();
  const int row = test::RowWith(page->List(), 0, link + " -> " + browser + " " + arguments);
  ASSERT_NE(row, -1);
  EXPECT_EQ(test::ListText(page->List(), row, 1), "Browser Shortcut");
  EXPECT_FALSE(test::ToolButtonEnabled(page->ToolBar(), 1));  // waits for a shortcut's row

  test::SelectListRow(page->List(), row);
  ASSERT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 1));
  test::PressToolButton(page->ToolBar(), 1);
  ShortcutInfo now = context.platform.shell.ReadShortcut(link);
  EXPECT_EQ(now.result, 0);
  EXPECT_TRUE(AsciiEqualsNoCase(now.target, browser)) << now.target;
  EXPECT_EQ(now.arguments, "");
  EXPECT_EQ(test::RowWith(page->List(), 1, "Browser Shortcut"), -1);
  EXPECT_FALSE(test::ToolButtonEnabled(page->ToolBar(), 1));
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::Information) << prompter.boxes[0].text;

  const std::vector<TBackupEntry> backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Path, link);
  context.Backups.Restore(backups[0].Id);
  now = context.platform.shell.ReadShortcut(link);
  EXPECT_EQ(now.arguments, arguments);
  page->Refresh();
  EXPECT_NE(test::RowWith(page->List(), 1, "Browser Shortcut"), -1);
}

}  // namespace
}  // namespace tw
