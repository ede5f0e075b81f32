// The hijack report page under Wine with a real shortcut: a browser pinned to
// the task bar with an address after it is a row; "Clear Arguments" saves the
// .lnk in Bak\ and leaves it starting the browser alone, and the backup's
// restore brings the address back. A hosts-file line that sends a listed
// site's host elsewhere is a row; "Repair" comments it out, keeps every
// other line, and leaves the file in Bak\, whose restore brings it back.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <fstream>

#include "browser/HijackScanPage_win.h"
#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "routines/HostsFile.h"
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

TEST_F(HijackScanPageTest, AHostsLineRedirectingAListedSiteIsRepairedAndRestored) {
  const std::string hosts = HostsFilePath(context.platform.registry, context.platform.system);
  SHCreateDirectoryExA(nullptr, hosts.substr(0, hosts.rfind('\\')).c_str(), nullptr);
  const std::optional<uint64_t> size = context.platform.files.FileSize(hosts);
  const std::string original = size ? context.platform.files.ReadBytes(hosts, kHostsFileLimit) : std::string();
  const std::string planted =
      "# Tidewall's test file\r\n127.0.0.1 localhost\r\n::1 localhost\r\n"
      "6.6.6.6\tspy.listed.example\r\n0.0.0.0 ads.tracker.example\n";
  context.platform.files.WriteBytes(hosts, planted);
  context.Signatures.SiteDb = {"listed.example=Spy Co"};

  auto page = PlacePage<THijackScanPage>(kHijackPage);
  page->Refresh();
  const int row = test::RowWith(page->List(), 1, "Hosts File Redirect");
  ASSERT_NE(row, -1);
  EXPECT_EQ(test::ListText(page->List(), row, 0),
            hosts + " line 4: 6.6.6.6 spy.listed.example (Listed site: Spy Co)");
  EXPECT_EQ(test::RowWith(page->List(), 0, "ads.tracker.example"), -1);

  test::SelectListRow(page->List(), row);
  ASSERT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 2));
  prompter.Answer(PromptAnswer::Yes);
  test::PressToolButton(page->ToolBar(), 2);
  EXPECT_EQ(context.platform.files.ReadBytes(hosts, kHostsFileLimit),
            "# Tidewall's test file\r\n127.0.0.1 localhost\r\n::1 localhost\r\n"
            "#[Tidewall] 6.6.6.6\tspy.listed.example\r\n0.0.0.0 ads.tracker.example\n");
  EXPECT_EQ(test::RowWith(page->List(), 1, "Hosts File Redirect"), -1);
  ASSERT_FALSE(prompter.boxes.empty());
  EXPECT_EQ(prompter.boxes.back().icon, PromptIcon::Information) << prompter.boxes.back().text;

  const std::vector<TBackupEntry> backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);
  EXPECT_TRUE(AsciiEqualsNoCase(backups[0].Path, hosts)) << backups[0].Path;
  context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(context.platform.files.ReadBytes(hosts, kHostsFileLimit), planted);
  page->Refresh();
  EXPECT_NE(test::RowWith(page->List(), 1, "Hosts File Redirect"), -1);

  if (size)
    context.platform.files.WriteBytes(hosts, original);
  else
    context.platform.files.RemoveFile(hosts);
}

}  // namespace
}  // namespace tw
