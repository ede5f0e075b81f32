// Browser shortcuts with arguments: which arguments count, where they are
// looked for, their hijack rows, and the repair with its backup, refusal and
// restore.
#include "browser/BrowserShortcuts.h"

#include <gtest/gtest.h>

#include "browser/HijackScan.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kDesktop[] = "C:\\Users\\User\\Desktop";
constexpr char kPublicDesktop[] = "C:\\Users\\Public\\Desktop";
constexpr char kStartMenu[] = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
constexpr char kCommonStartMenu[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
constexpr char kTaskBar[] =
    "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
constexpr char kChromeExe[] = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";

TEST(BrowserShortcutArguments, AnAddressOrAnExtensionSwitchCountsAndNothingElse) {
  const struct {
    const char* arguments;
    const char* found;
  } cases[] = {
      {"http://start.example.com/?src=lnk", "an address"},
      {"--profile-directory=Default HTTPS://ads.example.net", "an address"},
      {"www.example.org", "an address"},
      {"search-results.xyz", "an address"},
      {"\"news.example.co.uk/landing page\"", "an address"},
      {"10.1.2.3:8080/x", "an address"},
      {"-new-tab shop.example.com", "an address"},
      {"\"  http://hidden.example.com\"", "an address"},
      {"\"\t--load-extension=C:\\x \"", "an extension switch"},
      {"--homepage=http://hijack.example", "an address"},
      {"--load-extension=C:\\Users\\User\\AppData\\Local\\ext", "an extension switch"},
      {"--disable-extensions-except=\"C:\\a b\" --load-extension=\"C:\\a b\"", "an extension switch"},
      {"-load-extension=C:\\x", "an extension switch"},
      // What the browsers' own installers and the user write.
      {"", ""},
      {"--profile-directory=\"Profile 1\"", ""},
      {"-P \"default.release\" -no-remote", ""},
      {"--app-id=abcdefghijklmnopabcdefghijklmnop", ""},
      {"C:\\Users\\User\\Documents\\page.html", ""},
      {"readme.txt", ""},
      {"--window-size=800,600 --", ""},
      {"-", ""},
      {"\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HijackInArguments(c.arguments), c.found) << c.arguments;

  EXPECT_EQ(BrowserOfProgram(kChromeExe), "Google Chrome");
  EXPECT_EQ(BrowserOfProgram("C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE"), "Firefox");
  EXPECT_EQ(BrowserOfProgram("C:\\Program Files\\Internet Explorer\\iexplore.exe"), "Internet Explorer");
  EXPECT_EQ(BrowserOfProgram("C:\\Tools\\notepad.exe"), "");
  EXPECT_EQ(BrowserOfProgram(""), "");
}

class BrowserShortcutsTest : public ::testing::Test {
 protected:
  BrowserShortcutsTest() {
    MemoryShell& shell = app.platform.shell;
    shell.SetSpecialFolder(Csidl::DesktopFolder, kDesktop);
    shell.SetSpecialFolder(Csidl::CommonDesktopFolder, kPublicDesktop);
    shell.SetSpecialFolder(Csidl::StartMenu, std::string(kStartMenu) + "\\");
    shell.SetSpecialFolder(Csidl::CommonStartMenu, kCommonStartMenu);
    shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming");
    // Only an administrator changes what every user's desktop shows.
    app.platform.files.SetWritableByStandardUsers(kPublicDesktop, false);
  }
  void PutLink(const std::string& file, const std::string& target, const std::string& arguments) {
    ASSERT_TRUE(app.platform.files.PutFile(file, "LNK " + file));
    app.platform.shell.SetShortcut(file, {target, arguments, 0});
  }
  std::vector<std::string> Found() {
    std::vector<std::string> found;
    for (const TBrowserShortcut& s : FindBrowserShortcuts(app.context.platform))
      found.push_back(s.File + "|" + s.Browser + "|" + s.Found);
    return found;
  }

  // A standard user, whose files keep to their rights.
  test::TTestApp app{MemoryRegistry::User::Standard};
};

TEST_F(BrowserShortcutsTest, FindsThemOnTheDesktopsInTheStartMenusAndOnTheTaskBar) {
  const std::string d = kDesktop, p = kPublicDesktop, s = kStartMenu, c = kCommonStartMenu, t = kTaskBar;
  PutLink(d + "\\Google Chrome.lnk", kChromeExe, "http://hijack.example.com");
  PutLink(p + "\\Firefox.lnk", "C:\\Program Files\\Mozilla Firefox\\firefox.exe", "www.example.net");
  PutLink(s + "\\Programs\\Browsers\\Edge.lnk", "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
          "--load-extension=C:\\ext");
  PutLink(c + "\\Programs\\Brave.LNK", "C:\\Program Files\\BraveSoftware\\brave.exe", "ads.example.com");
  PutLink(t + "\\Internet Explorer.lnk", "C:\\Program Files\\Internet Explorer\\iexplore.exe", "http://x.example.com");
  // Left alone: no browser, no arguments, the browser's own switches, a
  // desktop's subfolder, a file that is no shortcut, a link not ending .lnk.
  PutLink(d + "\\Notes.lnk", "C:\\Windows\\notepad.exe", "http://example.com");
  PutLink(d + "\\Chrome Work.lnk", kChromeExe, "--profile-directory=\"Profile 2\"");
  PutLink(d + "\\Chrome.lnk", kChromeExe, "");
  PutLink(d + "\\Old\\Chrome.lnk", kChromeExe, "http://hijack.example.com");
  PutLink(d + "\\Chrome.url", kChromeExe, "http://hijack.example.com");
  ASSERT_TRUE(app.platform.files.PutFile(d + "\\Broken.lnk", "not a shortcut"));

  EXPECT_EQ(Found(), (std::vector<std::string>{
                         d + "\\Google Chrome.lnk|Google Chrome|an address",
                         p + "\\Firefox.lnk|Firefox|an address",
                         s + "\\Programs\\Browsers\\Edge.lnk|Microsoft Edge|an extension switch",
                         c + "\\Programs\\Brave.LNK|Brave|an address",
                         t + "\\Internet Explorer.lnk|Internet Explorer|an address",
                     }));

  // Where the system gives the same folder twice, it is looked at once.
  app.platform.shell.SetSpecialFolder(Csidl::CommonDesktopFolder, d);
  EXPECT_EQ(Found().size(), 4u);
}

TEST_F(BrowserShortcutsTest, TheHijackScanListsThemAndClearsTheArgumentsWithABackup) {
  const std::string link = std::string(kDesktop) + "\\Google Chrome.lnk";
  PutLink(link, kChromeExe, "--profile-directory=Default http://hijack.example.com");
  const std::string original = *app.platform.files.FileBytes(link);
  THijackScan scan(app.context, app.frame);
  scan.Run();
  ASSERT_EQ(app.context.HijackList.Rows().size(), 1u);
  const THijackRow& row = app.context.HijackList.Rows()[0];
  EXPECT_EQ(row.Description, "Browser Shortcut");
  EXPECT_EQ(row.ItemName, link + " -> " + kChromeExe + " --profile-directory=Default http://hijack.example.com");
  EXPECT_EQ(row.Image, kBrowserShortcutImage);
  EXPECT_EQ(BuildHijackReport(app.context.HijackList, {}).back(), "Browser Shortcut: " + row.ItemName);

  EXPECT_FALSE(scan.SelectedIsShortcut());
  scan.ClearSelectedArguments();  // nothing highlighted: nothing done
  EXPECT_TRUE(app.prompter.boxes.empty());
  scan.Selected = 0;
  ASSERT_TRUE(scan.SelectedIsShortcut());
  scan.ClearSelectedArguments();

  const ShortcutInfo cleared = app.platform.shell.ReadShortcut(link);
  EXPECT_EQ(cleared.target, kChromeExe);
  EXPECT_EQ(cleared.arguments, "");
  EXPECT_TRUE(app.context.HijackList.Rows().empty());
  EXPECT_EQ(scan.Selected, -1);
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);
  EXPECT_EQ(backups[0].Path, link);
  EXPECT_EQ(backups[0].What, "Browser Shortcut: Google Chrome.lnk");
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, "The shortcut \"" + link +
                                            "\" starts Google Chrome without arguments now. As it was, it is saved in "
                                            "the backup " + backups[0].Id + ".");

  // The restore brings the shortcut back as it was, arguments and all.
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(app.platform.files.FileBytes(link), original);
  EXPECT_EQ(app.platform.shell.ReadShortcut(link).arguments, "--profile-directory=Default http://hijack.example.com");
  scan.Run();
  EXPECT_EQ(app.context.HijackList.Rows().size(), 1u);
}

TEST_F(BrowserShortcutsTest, ARefusedOrChangedShortcutIsToldAndLeftAsItWas) {
  const std::string shared = std::string(kPublicDesktop) + "\\Chrome.lnk";
  const std::string mine = std::string(kDesktop) + "\\Chrome.lnk";
  PutLink(shared, kChromeExe, "http://hijack.example.com");
  PutLink(mine, kChromeExe, "http://hijack.example.com");
  THijackScan scan(app.context, app.frame);
  scan.Run();
  ASSERT_EQ(app.context.HijackList.Rows().size(), 2u);

  // The public desktop's, for a standard user: refused before any backup.
  scan.Selected = 1;
  ASSERT_EQ(scan.Shortcuts()[1].File, shared);
  scan.ClearSelectedArguments();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text.rfind("Can not clear the arguments of the shortcut: changing \"" + shared +
                                                 "\" needs an administrator.",
                                             0),
            0u);
  EXPECT_EQ(app.context.Elevation.Refusals(), 1);
  EXPECT_EQ(app.platform.shell.ReadShortcut(shared).arguments, "http://hijack.example.com");
  EXPECT_TRUE(app.context.Backups.List().empty());
  EXPECT_EQ(app.context.HijackList.Rows().size(), 2u);

  // Changed by someone else since the scan: not touched.
  app.platform.shell.SetShortcut(mine, {kChromeExe, "http://other.example.com", 0});
  scan.Selected = 0;
  scan.ClearSelectedArguments();
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text,
            "The shortcut \"" + mine + "\" is no longer as the scan found it. Nothing was changed; scan again.");
  EXPECT_EQ(app.platform.shell.ReadShortcut(mine).arguments, "http://other.example.com");
  EXPECT_TRUE(app.context.Backups.List().empty());

  // Read-only: the backup is there, and the user is told the shortcut is as it was.
  scan.Run();
  ASSERT_EQ(scan.Shortcuts()[0].File, mine);
  ASSERT_TRUE(app.platform.files.SetAttributes(mine, FileAttr::ReadOnly));
  scan.Selected = 0;
  scan.ClearSelectedArguments();
  ASSERT_EQ(app.prompter.boxes.size(), 3u);
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[2].text, "The arguments of the shortcut \"" + mine + "\" could not be cleared. Its backup " +
                                            backups[0].Id + " holds it as it was.");
  EXPECT_EQ(app.platform.shell.ReadShortcut(mine).arguments, "http://other.example.com");
  EXPECT_EQ(app.context.HijackList.Rows().size(), 2u);
}

}  // namespace
}  // namespace tw
