#include "systools/InstalledSoftware.h"

#include <gtest/gtest.h>

#include "pagekit/Elevation.h"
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

// What Windows is asked to run for an entry's command: never a shorter name
// of a path with blanks, never a program found beside Tidewall.
TEST_F(InstalledSoftwareTest, UninstallCommandLineNamesTheProgramItMeans) {
  for (const char* file : {"C:\\my.exe.files\\un.exe", "C:\\Program Files\\My.exe Tools\\un.exe",
                           "C:\\Program Files\\Both.exe", "C:\\Program Files\\Both.exe Tools\\un.exe"})
    ASSERT_TRUE(app.platform.files.PutFile(file, "MZ"));
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\App\\uninst.exe", "\"C:\\Program Files\\App\\uninst.exe\""},
      {"C:\\Program Files\\App\\UNINST.EXE /S /x", "\"C:\\Program Files\\App\\UNINST.EXE\" /S /x"},
      // A folder named like a program: the longest path that names a file.
      {"C:\\my.exe.files\\un.exe /S", "C:\\my.exe.files\\un.exe /S"},
      {"C:\\Program Files\\My.exe Tools\\un.exe /S", "\"C:\\Program Files\\My.exe Tools\\un.exe\" /S"},
      {"C:\\Program Files\\Both.exe Tools\\un.exe /S", "\"C:\\Program Files\\Both.exe Tools\\un.exe\" /S"},
      {"C:\\Program Files\\Gone.exe Tools\\un.exe /S", "\"C:\\Program Files\\Gone.exe\" Tools\\un.exe /S"},
      {"\"C:\\Program Files\\App\\uninst.exe\" /S", "\"C:\\Program Files\\App\\uninst.exe\" /S"},
      {"C:\\App\\un.exe /log C:\\Program Files\\x", "C:\\App\\un.exe /log C:\\Program Files\\x"},
      {"C:\\Program Files\\App\\un.exeX /S", "C:\\Program Files\\App\\un.exeX /S"},
      // Variables are expanded first.
      {"%ProgramFiles%\\App\\un.exe /S", "\"C:\\Program Files\\App\\un.exe\" /S"},
      {"\"%ProgramFiles%\\App\\un.exe\" /S", "\"C:\\Program Files\\App\\un.exe\" /S"},
      // Windows' own programs come from the system folder.
      {"MsiExec.exe /I{C}", "C:\\WINDOWS\\system32\\MsiExec.exe /I{C}"},
      {"msiexec /x{C}", "C:\\WINDOWS\\system32\\msiexec.exe /x{C}"},
      {"rundll32 setupapi,InstallHinfSection", "C:\\WINDOWS\\system32\\rundll32.exe setupapi,InstallHinfSection"},
      // A quote inside an unquoted program: quotes around it would cut it elsewhere.
      {"C:\\A\" B\\un.exe /S", "C:\\A\" B\\un.exe /S"},
      // Blanks before the program are no part of its name.
      {"  \tC:\\Program Files\\App\\un.exe /S", "\"C:\\Program Files\\App\\un.exe\" /S"},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(UninstallCommandLine(command, app.platform.files, app.platform.system), expected) << command;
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

// An uninstaller that never ran is told, never passed over as if it had run;
// one that asks for an administrator is started so that Windows asks the
// user, and a refused consent is told as a cancel; one whose wait ended
// early (the copy it handed over to still runs) says so. The list is read again
// each time.
TEST_F(InstalledSoftwareTest, UninstallTellsAnUninstallerThatDidNotRun) {
  struct Case {
    const char* name;
    void (*plant)(MemoryShell&);
    bool consent;
    bool askedForElevation;
    const char* box;  // the start of the message shown; nullptr: none
  };
  const Case cases[] = {
      {"runs", [](MemoryShell& shell) { shell.SetProgram("\"C:\\A\\un.exe\"", 3); }, true, false, nullptr},
      {"missing", [](MemoryShell&) {}, true, false, "The uninstaller could not be started:\n\"C:\\A\\un.exe\" /S"},
      {"elevated, consent given",
       [](MemoryShell& shell) { shell.SetElevatedProgram("\"C:\\A\\un.exe\"", 0); }, true, true, nullptr},
      {"elevated, consent refused",
       [](MemoryShell& shell) { shell.SetElevatedProgram("\"C:\\A\\un.exe\"", 0); }, false, true,
       "The uninstall was cancelled: the uninstaller runs only as administrator"},
      {"handed over to a program still running",
       [](MemoryShell& shell) { shell.SetProgram("\"C:\\A\\un.exe\"", kRunHandedOver); }, true, false,
       "The uninstaller handed over to another program, which still runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TTestApp fresh;
    TInstalledSoftware page{fresh.context};
    OpenedKey key = fresh.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine,
                                                                      std::string(kUninstallKey) + "\\A");
    key->WriteString("DisplayName", "Alpha");
    key->WriteString("UninstallString", "\"C:\\A\\un.exe\" /S");
    c.plant(fresh.platform.shell);
    fresh.platform.shell.ConsentToElevation = c.consent;
    page.Refresh5Click();
    page.Selected = 0;
    page.Uninstall1Click();
    ASSERT_EQ(fresh.platform.shell.runs.size(), 1u);
    EXPECT_EQ(fresh.platform.shell.runs[0].askedForElevation, c.askedForElevation);
    if (!c.box) {
      EXPECT_TRUE(fresh.prompter.boxes.empty());
    } else {
      ASSERT_EQ(fresh.prompter.boxes.size(), 1u);
      EXPECT_EQ(fresh.prompter.boxes[0].text.rfind(c.box, 0), 0u) << fresh.prompter.boxes[0].text;
      EXPECT_EQ(fresh.prompter.boxes[0].caption, "Uninstall");
    }
    EXPECT_EQ(page.SoftList.size(), 1u);  // read again, the entry still there
    EXPECT_EQ(page.Selected, -1);
  }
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
                                  RegStatus::Refused) +
                "\n" + kConsoleElevationHint);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(app.context.Backups.List().empty());
}

// "Open Directory" shows the uninstaller in its folder and never runs it,
// whatever its arguments hold.
TEST_F(InstalledSoftwareTest, OpenFolderAndSortWorkOnTheSelectedRow) {
  Entry("A", {{"DisplayName", "beta"}, {"UninstallString", "\"C:\\Program Files\\B\\un.exe\" /S"}});
  Entry("B", {{"DisplayName", "Alpha"}, {"UninstallString", "C:\\A\\un.exe /LOG=C:\\A\\x.log"}});
  for (const char* file : {"C:\\Program Files\\B\\un.exe", "C:\\A\\un.exe"})
    ASSERT_TRUE(app.platform.files.PutFile(file, "MZ"));
  soft.Refresh5Click();
  soft.Selected = 0;  // beta
  soft.SoftListColumnClick(0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta"}));
  EXPECT_EQ(soft.Selected, 1);
  soft.OpenFolder6Click();
  soft.Selected = 0;
  soft.OpenFolder6Click();
  EXPECT_EQ(app.platform.shell.explored, (std::vector<std::pair<std::string, std::string>>{
                                             {"C:\\Program Files\\B", "C:\\Program Files\\B\\un.exe"},
                                             {"C:\\A", "C:\\A\\un.exe"}}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
  EXPECT_TRUE(app.platform.shell.runs.empty());
}

}  // namespace
}  // namespace tw
