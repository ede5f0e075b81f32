#include "systools/InstalledSoftware.h"

#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class InstalledSoftwareTest : public ::testing::Test {
 protected:
  void Entry(const std::string& name, const Values& values, RegView view = RegView::Native) {
    OpenedKey key = app.platform.registry.Administrator().CreateKey(
        RegRoot::LocalMachine, std::string(kUninstallKey) + "\\" + name, view);
    ASSERT_TRUE(key);
    for (const auto& [value, text] : values) key->WriteString(value, text);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TSoftRow& row : soft.SoftList) names.push_back(row.DisplayName);
    return names;
  }

  test::TTestApp app;
  TInstalledSoftware soft{app.context};
};

TEST_F(InstalledSoftwareTest, ListsUninstallableEntriesOfBothViewsAndPassesOverOddOnes) {
  Entry("A", {{"DisplayName", "Alpha"}, {"UninstallString", "C:\\a\\un.exe"}, {"Publisher", "Ace"},
              {"HelpLink", "http://a"}, {"DisplayVersion", "1.2"}});
  Entry("B", {{"DisplayName", "Beta"}, {"UninstallString", "MsiExec.exe /X{B}"}});  // the installer's own
  Entry("C", {{"DisplayName", "Gamma"}, {"UninstallString", "MsiExec.exe /I{C}"}, {"HelpLink", "http://c"}});
  Entry("D", {{"DisplayName", "Delta"}, {"UninstallString", ""}});
  Entry("E", {{"UninstallString", "e.exe"}});
  // A display name that is not text: that entry alone is left out.
  Entry("F", {{"UninstallString", "f.exe"}});
  app.platform.registry.Administrator()
      .OpenKey(RegRoot::LocalMachine, std::string(kUninstallKey) + "\\F", RegAccess::Change)
      ->WriteInteger("DisplayName", 1);
  Entry("G", {{"DisplayName", "Old Tool"}, {"UninstallString", "C:\\old\\un.exe"}, {"Publisher", "Old"}},
        RegView::Bits32);

  // A standard user reads the machine's entries.
  soft.Refresh5Click();

  ASSERT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma", "Old Tool"}));
  const TSoftRow& alpha = soft.SoftList[0];
  EXPECT_EQ(alpha.HelpInfo, "Ace  (http://a)");
  EXPECT_EQ(alpha.Version, "1.2");
  EXPECT_EQ(alpha.View, "64-bit");
  EXPECT_EQ(alpha.RegistryKey, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A");
  EXPECT_EQ(alpha.UninstallCommand, "C:\\a\\un.exe");
  EXPECT_EQ(soft.SoftList[1].HelpInfo, "  (http://c)");
  EXPECT_EQ(soft.SoftList[2].View, "32-bit");
  EXPECT_EQ(soft.SoftList[2].RegistryKey,
            FullKeyName(RegRoot::LocalMachine, std::string(kUninstallKey) + "\\G", RegView::Bits32));
  EXPECT_EQ(soft.ColumnCaption, "Installed Software (Total 3)");
}

TEST_F(InstalledSoftwareTest, UninstallCommandLineQuotesOnlyAnUnquotedProgramWithBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\App\\uninst.exe", "\"C:\\Program Files\\App\\uninst.exe\""},
      {"C:\\Program Files\\App\\UNINST.EXE /S /x", "\"C:\\Program Files\\App\\UNINST.EXE\" /S /x"},
      {"C:\\Program Files\\My.exe Tools\\un.exe /S", "\"C:\\Program Files\\My.exe\" Tools\\un.exe /S"},
      {"\"C:\\Program Files\\App\\uninst.exe\" /S", "\"C:\\Program Files\\App\\uninst.exe\" /S"},
      {"MsiExec.exe /I{C}", "MsiExec.exe /I{C}"},
      {"C:\\App\\un.exe /log C:\\Program Files\\x", "C:\\App\\un.exe /log C:\\Program Files\\x"},
      {"C:\\Program Files\\App\\un.exeX /S", "C:\\Program Files\\App\\un.exeX /S"},
      {"rundll32 setupapi,InstallHinfSection", "rundll32 setupapi,InstallHinfSection"},
  };
  for (const auto& [command, expected] : cases) EXPECT_EQ(UninstallCommandLine(command), expected) << command;
}

TEST_F(InstalledSoftwareTest, UninstallRunsTheSelectedEntrysUninstallerThenRefreshes) {
  Entry("A", {{"DisplayName", "Alpha"}, {"UninstallString", "C:\\Program Files\\A\\un.exe /S"}});
  soft.Refresh5Click();
  soft.Uninstall1Click();  // nothing selected
  EXPECT_TRUE(app.platform.shell.runs.empty());

  soft.Selected = 0;
  soft.PMSoftPopup();
  EXPECT_TRUE(soft.Menu.RowActions);
  soft.Uninstall1Click();
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine, "\"C:\\Program Files\\A\\un.exe\" /S");
  EXPECT_EQ(app.platform.shell.runs[0].showMode, ShowMode::Normal);
  EXPECT_EQ(soft.Selected, -1);
  EXPECT_FALSE(soft.Menu.RowActions);
}

TEST_F(InstalledSoftwareTest, RemoveEntryAsksAndTellsARefusal) {
  Entry("A", {{"DisplayName", "Alpha"}, {"UninstallString", "a.exe"}});
  Entry("B", {{"DisplayName", "Beta"}, {"UninstallString", "b.exe"}});
  soft.Refresh5Click();
  soft.Selected = 0;

  app.prompter.Answer(PromptAnswer::No);
  soft.Logon1Click();
  EXPECT_EQ(soft.SoftList.size(), 2u);

  // A standard user may not delete a machine-wide entry: told, and the entry stays.
  app.prompter.Answer(PromptAnswer::Yes);
  soft.Logon1Click();
  ASSERT_EQ(app.prompter.boxes.size(), 3u);
  EXPECT_EQ(app.prompter.boxes[0].text, "Are you sure to remove the installation entry?");
  EXPECT_EQ(app.prompter.boxes[0].caption, "Remove Installation Entry");
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Question);
  EXPECT_EQ(app.prompter.boxes[2].text,
            RegistryChangeFailure("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A",
                                  RegStatus::Refused));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(app.context.Backups.List().empty());
}

TEST_F(InstalledSoftwareTest, OpenFolderAndSortWorkOnTheSelectedRow) {
  Entry("A", {{"DisplayName", "beta"}, {"UninstallString", "\"C:\\Program Files\\B\\un.exe\" /S"}});
  Entry("B", {{"DisplayName", "Alpha"}, {"UninstallString", "C:\\A\\un.exe"}});
  soft.Refresh5Click();
  soft.Selected = 0;  // beta
  soft.SoftListColumnClick(0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta"}));
  EXPECT_EQ(soft.Selected, 1);
  soft.OpenFolder6Click();
  EXPECT_EQ(app.platform.shell.opened, (std::vector<std::string>{"C:\\PROGRAM FILES\\B"}));
}

}  // namespace
}  // namespace tw
