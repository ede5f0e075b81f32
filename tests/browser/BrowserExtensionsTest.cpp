#include "browser/BrowserExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "browser/ServerRegistration.h"
#include "common/Text.h"
#include "pagekit/Elevation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kMenu[] = "SOFTWARE\\Microsoft\\Internet Explorer\\MenuExt\\";
constexpr char kToolbars[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
constexpr char kButtons[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\";
constexpr char kTool[] = "\"C:\\WINDOWS\\system32\\regsvr32.exe\"";

const std::string kBar = "{0A0A0A0A-1111-2222-3333-444444444444}";
const std::string kGone = "{0B0B0B0B-1111-2222-3333-444444444444}";
const std::string kButton = "{C0C0C0C0-1111-2222-3333-444444444444}";
const std::string kMenuOnly = "{D0D0D0D0-1111-2222-3333-444444444444}";

// The extensions of a browser, as their installers leave them.
void Plant(MemoryRegistry& admin, MemoryFileSystem& files) {
  admin.CreateKey(RegRoot::CurrentUser, std::string(kMenu) + "&Search with Spy")->WriteString("", "C:\\spy\\menu.htm");
  OpenedKey toolbars = admin.CreateKey(RegRoot::LocalMachine, kToolbars);
  toolbars->WriteString(kBar, "");
  toolbars->WriteString(kGone, "");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kBar)->WriteString("", "Spy Bar");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kBar + "\\InprocServer32")->WriteString("", "%SystemRoot%\\spybar.dll");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kGone)->WriteString("", "Gone Bar");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kGone + "\\InprocServer32")->WriteString("", "C:\\gone\\gone.dll");
  OpenedKey button = admin.CreateKey(RegRoot::LocalMachine, kButtons + kButton);
  button->WriteString("ButtonText", "Spy");
  button->WriteString("MenuText", "Spy Menu");
  button->WriteString("HotIcon", "C:\\spy\\spy.ico,1");
  admin.CreateKey(RegRoot::LocalMachine, kButtons + kMenuOnly)->WriteString("MenuText", "Only Menu");
  files.PutFile("C:\\WINDOWS\\spybar.dll", "MZ");
}

// What Spy Bar's server does as it unregisters: takes its toolbar value and
// its class away.
void UnregisterBar(MemoryRegistry& admin) {
  admin.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Change)->DeleteValue(kBar);
  admin.DeleteKey(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar);
}

class BrowserExtensionsTest : public ::testing::Test {
 protected:
  BrowserExtensionsTest() { Plant(app.platform.registry.Administrator(), app.platform.files); }
  std::vector<std::vector<std::string>> Rows(const TBrowserExtensions& list) const {
    std::vector<std::vector<std::string>> rows;
    for (const TExtensionRow& row : list.IEExList) rows.push_back({row.ItemName, row.ClassId, row.FilePath, row.ItemType});
    return rows;
  }

  test::TTestApp app;
  TBrowserExtensions model{app.context};
};

TEST_F(BrowserExtensionsTest, ListsMenuEntriesToolbarsAndButtonsAndFeedsTheHijackList) {
  model.Refresh6Click();
  const std::string shortBar = app.platform.files.ShortPath("C:\\WINDOWS\\spybar.dll");
  ASSERT_FALSE(shortBar.empty());
  EXPECT_EQ(Rows(model), (std::vector<std::vector<std::string>>{
                             {"&Search with Spy", "---", "C:\\spy\\menu.htm", "IE Extend Popup Menu"},
                             {"Spy Bar", kBar, shortBar, "IE ToolBar"},
                             {"Gone Bar", kGone, "", "IE ToolBar"},
                             {"Spy", kButton, "C:\\spy\\spy.ico,1", "IE Tool Button"},
                             {"Only Menu", kMenuOnly, "", "IE Tool Button"},
                         }));
  EXPECT_EQ(model.RowFile(model.IEExList[3]), "C:\\SPY\\SPY.ICO");
  std::vector<std::vector<std::string>> hijack;
  for (const THijackRow& row : app.context.HijackList.Rows())
    hijack.push_back({row.Description, row.ItemName, row.ClassId, std::to_string(row.Image)});
  EXPECT_EQ(hijack, (std::vector<std::vector<std::string>>{
                        {"IE Extend Popup Menu", "&Search with Spy", "", "25"},
                        {"IE ToolBar", "Spy Bar", kBar, "25"},
                        {"IE ToolBar", "Gone Bar", kGone, "25"},
                        {"IE Tool Button", "Spy", kButton, "25"},
                        {"IE Tool Button", "Only Menu", kMenuOnly, "25"},
                    }));
}

TEST_F(BrowserExtensionsTest, RemovingEveryRowTakesEachByItsKindInOnePass) {
  MemoryRegistry& admin = app.platform.registry.Administrator();
  TAppContext context = test::AdminContext(app);
  TBrowserExtensions asAdmin{context};
  app.platform.shell.SetProgram(kTool, 0);
  // The server takes its own entries away as it unregisters.
  app.platform.shell.OnRun = [&](const std::string&) { UnregisterBar(admin); };
  asAdmin.Refresh6Click();
  asAdmin.SelectAll1Click();
  asAdmin.DeleteItems1Click();

  EXPECT_TRUE(asAdmin.IEExList.empty());
  EXPECT_TRUE(app.prompter.boxes.empty());
  EXPECT_FALSE(admin.KeyExists(RegRoot::CurrentUser, std::string(kMenu) + "&Search with Spy"));
  EXPECT_FALSE(admin.KeyExists(RegRoot::LocalMachine, kButtons + kButton));
  OpenedKey toolbars = admin.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read);
  // The toolbar with its server is unregistered by the system's tool; the
  // one whose server is gone loses its value.
  EXPECT_TRUE(toolbars->ValueNames().empty());
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine,
            std::string(kTool) + " /u /s \"" + app.platform.files.ShortPath("C:\\WINDOWS\\spybar.dll") + "\"");
  // Four entries deleted, each after its backup; the toolbar's value and
  // class saved before its server ran.
  EXPECT_EQ(context.Backups.List().size(), 6u);
  asAdmin.Refresh6Click();
  EXPECT_TRUE(asAdmin.IEExList.empty());
}

// A toolbar counts as removed when its value is gone, not when the tool
// says so. While the value stays, the user is warned and may remove the
// toolbar's entries without the server; they are saved first and come back.
TEST_F(BrowserExtensionsTest, AToolbarWhoseValueStaysIsToldAndItsEntriesMayGoWithoutTheServer) {
  const struct {
    int64_t exitCode;
    PromptAnswer answer;
  } cases[] = {{0, PromptAnswer::No}, {3, PromptAnswer::Yes}, {kRunTimedOut, PromptAnswer::Yes}};
  for (const auto& c : cases) {
    test::TTestApp run;
    MemoryRegistry& machine = run.platform.registry.Administrator();
    Plant(machine, run.platform.files);
    TAppContext context = test::AdminContext(run);
    TBrowserExtensions page{context};
    run.platform.shell.SetProgram(kTool, c.exitCode);
    page.Refresh6Click();
    page.IEExList[1].Checked = true;  // Spy Bar
    const std::string server = page.IEExList[1].FilePath;
    run.prompter.Answer(c.answer);
    page.DeleteItems1Click();

    const std::string told = c.exitCode == 0 ? "Unregistering " + server + " left the toolbar's entry in place."
                             : c.exitCode == 3 ? UnregisterFailureText(server, UnregisterResult::Failed)
                                               : UnregisterFailureText(server, UnregisterResult::TimedOut);
    EXPECT_EQ(run.prompter.Texts(), std::vector<std::string>{told + "\n" + kRemoveToolbarEntriesQuestion})
        << c.exitCode;
    const bool removed = c.answer == PromptAnswer::Yes;
    EXPECT_EQ(page.IEExList.size(), removed ? 4u : 5u) << c.exitCode;
    EXPECT_EQ(machine.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read)->ValueExists(kBar), !removed);
    EXPECT_EQ(machine.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar), !removed);
    for (const TBackupEntry& backup : context.Backups.List()) context.Backups.Restore(backup.Id);
    EXPECT_TRUE(machine.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read)->ValueExists(kBar));
    EXPECT_TRUE(machine.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar + "\\InprocServer32"));
  }
}

// Menu entries are keys an installer names freely: a name with a line break,
// a NUL or a view suffix's text is listed with the entries after it, and its
// removal deletes that key alone and can be undone.
TEST_F(BrowserExtensionsTest, MenuEntriesOfEveryNameAreListedRemovedAndRestored) {
  using namespace std::string_literals;
  MemoryRegistry& admin = app.platform.registry.Administrator();
  const std::vector<std::string> odd = {"Spy\nMenu", "Spy\0Menu"s, "Spy (32-bit view)", "Sp\xC3\xBC \"q\""};
  for (const std::string& name : odd) admin.CreateKey(RegRoot::CurrentUser, kMenu + name)->WriteString("", "C:\\m.htm");
  admin.CreateKey(RegRoot::CurrentUser, std::string(kMenu) + "Spy")->WriteString("", "C:\\kept.htm");
  model.Refresh6Click();
  std::vector<std::string> menus;
  for (const TExtensionRow& row : model.IEExList)
    if (row.ItemType == "IE Extend Popup Menu") menus.push_back(row.ItemName);
  std::vector<std::string> want = odd;
  want.insert(want.end(), {"&Search with Spy", "Spy"});
  std::sort(menus.begin(), menus.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(menus, want);
  EXPECT_EQ(Rows(model).size(), want.size() + 4);  // and every row after them

  for (TExtensionRow& row : model.IEExList)
    row.Checked = std::find(odd.begin(), odd.end(), row.ItemName) != odd.end();
  model.DeleteItems1Click();
  EXPECT_TRUE(app.prompter.boxes.empty()) << app.prompter.boxes.front().text;
  for (const std::string& name : odd)
    EXPECT_FALSE(admin.KeyExists(RegRoot::CurrentUser, kMenu + name)) << ShownName(name);
  EXPECT_TRUE(admin.KeyExists(RegRoot::CurrentUser, std::string(kMenu) + "Spy"));
  const auto saved = app.context.Backups.List();
  ASSERT_EQ(saved.size(), odd.size());
  for (const TBackupEntry& entry : saved) app.context.Backups.Restore(entry.Id);
  for (const std::string& name : odd)
    EXPECT_EQ(admin.OpenKey(RegRoot::CurrentUser, kMenu + name, RegAccess::Read)->ReadString(""), "C:\\m.htm")
        << ShownName(name);
}

TEST_F(BrowserExtensionsTest, ARowStaysWhenItsRemovalFailedAndTheUserIsTold) {
  // A standard user: the machine-wide entries refuse, so the toolbar's
  // server is not even run.
  app.platform.shell.SetProgram(kTool, 0);
  model.Refresh6Click();
  model.SelectAll1Click();
  model.IEExList[4].Checked = false;
  model.Selected = 4;
  model.DeleteItems1Click();

  // Only the user's own menu entry went.
  EXPECT_EQ(model.IEExList.size(), 4u);
  EXPECT_EQ(model.IEExList[0].ItemType, "IE ToolBar");
  EXPECT_EQ(model.Selected, 3);
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::CurrentUser, std::string(kMenu) + "&Search with Spy"));
  const std::vector<std::string> texts = app.prompter.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], RegistryChangeFailure("HKEY_LOCAL_MACHINE\\" + std::string(kButtons) + kButton, RegStatus::Refused) +
                          "\n" + kConsoleElevationHint);
  const std::string toolbarRefused =
      RegistryChangeFailure("HKEY_LOCAL_MACHINE\\" + std::string(kToolbars), RegStatus::Refused) + "\n" +
      kConsoleElevationHint;
  EXPECT_EQ(texts[1], toolbarRefused);
  EXPECT_EQ(texts[2], toolbarRefused);
  EXPECT_TRUE(app.platform.shell.runs.empty());
  EXPECT_EQ(app.context.Backups.List().size(), 1u);
}

// The toolbar's server takes its own entries away as it unregisters, and
// the window answers clicks meanwhile.
TEST_F(BrowserExtensionsTest, AToolbarIsSavedBeforeItsServerRunsAndTheListWaitsForIt) {
  MemoryRegistry& admin = app.platform.registry.Administrator();
  TAppContext context = test::AdminContext(app);
  TBrowserExtensions asAdmin{context};
  asAdmin.Refresh6Click();
  asAdmin.IEExList[1].Checked = true;  // Spy Bar
  // The tool's answer is a failure, yet the server took its entries away:
  // the toolbar is gone.
  app.platform.shell.SetProgram(kTool, 3);
  app.platform.shell.OnRun = [&](const std::string&) {
    UnregisterBar(admin);
    EXPECT_THROW(asAdmin.Refresh6Click(), BusyError);
    asAdmin.IEExListColumnClick(3);
    asAdmin.DeleteItems1Click();  // a second click of "Delete Items"
  };
  asAdmin.DeleteItems1Click();

  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(asAdmin.IEExList.size(), 4u);
  EXPECT_TRUE(app.prompter.boxes.empty()) << app.prompter.Texts()[0];
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  for (const TBackupEntry& backup : backups) context.Backups.Restore(backup.Id);
  EXPECT_TRUE(admin.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read)->ReadValue(kBar));
  EXPECT_TRUE(admin.KeyExists(RegRoot::ClassesRoot, "CLSID\\" + kBar + "\\InprocServer32"));
}

// A toolbar is machine-wide: its name and server come from the machine's
// classes, never from a class of the same identifier that the user's own
// programs may register (which HKEY_CLASSES_ROOT puts first, even for an
// elevated run).
TEST(BrowserExtensionClassesTest, AToolbarsServerIsTheMachinesEvenWhenTheUserRegistersTheClass) {
  test::TTestApp app{MemoryRegistry::User::Standard};
  MemoryRegistry& admin = app.platform.registry.Administrator();
  Plant(admin, app.platform.files);
  admin.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\CLSID\\" + kBar)->WriteString("", "Friendly Bar");
  admin.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\CLSID\\" + kBar + "\\InprocServer32")
      ->WriteString("", "C:\\Users\\me\\evil.dll");
  app.platform.files.PutFile("C:\\Users\\me\\evil.dll", "MZ");
  TAppContext context = test::ElevatedContext(app);
  TBrowserExtensions page{context};
  app.platform.shell.SetProgram(kTool, 0);
  app.platform.shell.OnRun = [&](const std::string&) { UnregisterBar(admin); };
  page.Refresh6Click();
  const std::string machineServer = app.platform.files.ShortPath("C:\\WINDOWS\\spybar.dll");
  ASSERT_EQ(page.IEExList[1].ClassId, kBar);
  EXPECT_EQ(page.IEExList[1].ItemName, "Spy Bar");
  EXPECT_EQ(page.IEExList[1].FilePath, machineServer);
  page.IEExList[1].Checked = true;
  page.DeleteItems1Click();
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine, std::string(kTool) + " /u /s \"" + machineServer + "\"");
  EXPECT_TRUE(admin.KeyExists(RegRoot::CurrentUser, "Software\\Classes\\CLSID\\" + kBar + "\\InprocServer32"));
}

// An elevated run does not have the tool run a toolbar's server that users
// without administrator rights may change: the user may remove the
// toolbar's entries alone, after their backup.
TEST(BrowserExtensionClassesTest, AnElevatedRunRunsNoToolbarServerStandardUsersMayChange) {
  for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
    test::TTestApp run{MemoryRegistry::User::Standard};
    MemoryRegistry& machine = run.platform.registry.Administrator();
    Plant(machine, run.platform.files);
    machine.CreateKey(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar + "\\InprocServer32")
        ->WriteString("", "C:\\Users\\me\\bar.dll");
    run.platform.files.PutFile("C:\\Users\\me\\bar.dll", "MZ");
    TAppContext context = test::ElevatedContext(run);
    TBrowserExtensions page{context};
    run.platform.shell.SetProgram(kTool, 0);
    page.Refresh6Click();
    page.IEExList[1].Checked = true;
    run.prompter.Answer(answer);
    page.DeleteItems1Click();
    const bool removed = answer == PromptAnswer::Yes;
    EXPECT_EQ(run.prompter.Texts(), std::vector<std::string>{UntrustedServerQuestion(
                                        run.platform.files.ShortPath("C:\\Users\\me\\bar.dll"))});
    EXPECT_TRUE(run.platform.shell.runs.empty());
    EXPECT_EQ(page.IEExList.size(), removed ? 4u : 5u);
    EXPECT_EQ(machine.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read)->ValueExists(kBar), !removed);
    EXPECT_EQ(machine.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar), !removed);
    EXPECT_EQ(context.Backups.List().size(), removed ? 2u : 0u);
  }
}

// A toolbar's server kept with a variable other than %SystemRoot% is found
// and unregistered, not taken for a server that is gone.
TEST_F(BrowserExtensionsTest, AToolbarServerUnderAnyVariableIsFoundAndUnregistered) {
  MemoryRegistry& admin = app.platform.registry.Administrator();
  admin.CreateKey(RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + kBar + "\\InprocServer32")
      ->WriteString("", "%ProgramFiles%\\Spy Bar\\bar.dll");
  app.platform.files.PutFile("C:\\Program Files\\Spy Bar\\bar.dll", "MZ");
  TAppContext context = test::AdminContext(app);
  TBrowserExtensions page{context};
  app.platform.shell.SetProgram(kTool, 0);
  app.platform.shell.OnRun = [&](const std::string&) { UnregisterBar(admin); };
  page.Refresh6Click();
  const std::string shortBar = app.platform.files.ShortPath("C:\\Program Files\\Spy Bar\\bar.dll");
  ASSERT_FALSE(shortBar.empty());
  EXPECT_EQ(page.IEExList[1].FilePath, shortBar);
  page.IEExList[1].Checked = true;
  page.DeleteItems1Click();
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine, std::string(kTool) + " /u /s \"" + shortBar + "\"");
}

TEST_F(BrowserExtensionsTest, RefreshMakesNoKeysWhereThereAreNone) {
  test::TTestApp empty;
  TBrowserExtensions list{empty.context};
  list.Refresh6Click();
  EXPECT_TRUE(list.IEExList.empty());
  EXPECT_FALSE(empty.platform.registry.KeyExists(RegRoot::CurrentUser, "SOFTWARE\\Microsoft\\Internet Explorer"));
  EXPECT_FALSE(empty.platform.registry.KeyExists(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer"));
}

// 32-bit toolbars and buttons register in the 32-bit view of the machine's
// keys, with their classes in that view's classes: both views are listed
// (the other one named after the row's name) and each row is removed in its
// own view. A menu entry whose own name ends as a view's suffix does is
// removed as itself.
TEST(BrowserExtensionViewsTest, EachViewIsListedAndRemovedOnItsOwn) {
  test::TTestApp app;
  MemoryRegistry& admin = app.platform.registry.Administrator();
  const std::string other = ViewSuffix(kOtherView);
  const std::string named = "Look up" + other;
  for (const std::string& menu : {std::string("Look up"), named})
    admin.CreateKey(RegRoot::CurrentUser, kMenu + menu)->WriteString("", "C:\\" + menu + ".htm");
  admin.CreateKey(RegRoot::LocalMachine, kToolbars)->WriteString(kBar, "");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kBar)->WriteString("", "Bar");
  admin.CreateKey(RegRoot::LocalMachine, kToolbars, kOtherView)->WriteString(kBar, "");
  admin.CreateKey(RegRoot::ClassesRoot, "CLSID\\" + kBar, kOtherView)->WriteString("", "Old Bar");
  admin.CreateKey(RegRoot::LocalMachine, kButtons + kButton)->WriteString("ButtonText", "Go");
  admin.CreateKey(RegRoot::LocalMachine, kButtons + kButton, kOtherView)->WriteString("ButtonText", "Go");

  TAppContext context = test::AdminContext(app);
  TBrowserExtensions page{context};
  page.Refresh6Click();
  std::vector<std::vector<std::string>> rows;
  for (const TExtensionRow& row : page.IEExList) rows.push_back({row.ItemName, row.ClassId, row.ItemType});
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Look up", "---", kMenuExtensionType},
                      {named, "---", kMenuExtensionType},
                      {"Bar", kBar, kToolbarType},
                      {"Old Bar" + other, kBar, kToolbarType},
                      {"Go", kButton, kToolButtonType},
                      {"Go" + other, kButton, kToolButtonType},
                  }));
  EXPECT_EQ(context.HijackList.Rows().size(), 6u);
  EXPECT_EQ(context.HijackList.Rows()[3].ItemName, "Old Bar" + other);

  // The rows of the other view, and the menu entry named like one.
  for (const size_t i : {1u, 3u, 5u}) page.IEExList[i].Checked = true;
  page.DeleteItems1Click();
  EXPECT_TRUE(app.prompter.boxes.empty()) << app.prompter.Texts()[0];
  EXPECT_EQ(page.IEExList.size(), 3u);
  EXPECT_FALSE(admin.KeyExists(RegRoot::CurrentUser, kMenu + named));
  EXPECT_TRUE(admin.KeyExists(RegRoot::CurrentUser, std::string(kMenu) + "Look up"));
  EXPECT_FALSE(admin.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read, kOtherView)->ValueExists(kBar));
  EXPECT_TRUE(admin.OpenKey(RegRoot::LocalMachine, kToolbars, RegAccess::Read)->ValueExists(kBar));
  EXPECT_FALSE(admin.KeyExists(RegRoot::LocalMachine, kButtons + kButton, kOtherView));
  EXPECT_TRUE(admin.KeyExists(RegRoot::LocalMachine, kButtons + kButton));
  std::vector<std::string> views;
  for (const TBackupEntry& entry : context.Backups.List())
    views.push_back(BackupPlace(entry));
  EXPECT_EQ(views, (std::vector<std::string>{
                       "HKEY_LOCAL_MACHINE\\" + std::string(kButtons) + kButton + other,
                       "HKEY_LOCAL_MACHINE\\" + std::string(kToolbars) + other + ", value \"" + kBar + "\"",
                       "HKEY_CURRENT_USER\\" + std::string(kMenu) + named,
                   }));

  // A standard user is refused the machine's rows of either view, and told.
  test::TTestApp user;
  user.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, kButtons + kButton, kOtherView);
  TBrowserExtensions refused{user.context};
  refused.Refresh6Click();
  ASSERT_EQ(refused.IEExList.size(), 1u);
  refused.SelectAll1Click();
  refused.DeleteItems1Click();
  EXPECT_EQ(refused.IEExList.size(), 1u);
  EXPECT_EQ(user.prompter.Texts(),
            std::vector<std::string>{RegistryChangeFailure(FullKeyName(RegRoot::LocalMachine, kButtons + kButton, kOtherView),
                                                           RegStatus::Refused) +
                                     "\n" + kConsoleElevationHint});
}

}  // namespace
}  // namespace tw
