#include "browser/HelperObjects.h"

#include <gtest/gtest.h>

#include <optional>

#include "browser/ServerRegistration.h"
#include "pagekit/Elevation.h"
#include "pagekit/Navigation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kStats[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Stats\\";
constexpr char kSwitch[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
constexpr char kClass[] = "SOFTWARE\\Classes\\CLSID\\";
constexpr char kButtons[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\";
constexpr char kDownloads[] = "SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\";
constexpr char kHelpers[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
constexpr char kTool[] = "\"C:\\WINDOWS\\system32\\regsvr32.exe\"";

const std::string kBar = "{0A0A0A0A-1111-2222-3333-444444444444}";
const std::string kSpy = "{5b5b5b5b-1111-2222-3333-444444444444}";  // lower case, as some installers write it
const std::string kButton = "{C0C0C0C0-1111-2222-3333-444444444444}";

class HelperObjectsTest : public ::testing::Test {
 protected:
  HelperObjectsTest() {
    // The table keeps identifiers in upper case.
    app.context.Signatures.ClassDb = {"{5B5B5B5B-1111-2222-3333-444444444444}=#SpyBar"};
  }
  MemoryRegistry& Admin() { return app.platform.registry.Administrator(); }
  void Stats(const std::string& id, std::optional<uint32_t> type, bool asText = false) {
    OpenedKey key = app.platform.registry.CreateKey(RegRoot::CurrentUser, kStats + id + "\\iexplore");
    ASSERT_TRUE(key);
    if (asText) key->WriteString("Type", "1");
    if (type) key->WriteInteger("Type", *type);
  }
  // A class as an installer registers it machine-wide.
  void Class(const std::string& id, const std::string& name, const std::string& server) {
    ASSERT_NO_THROW(Admin().CreateKey(RegRoot::LocalMachine, kClass + id)->WriteString("", name));
    ASSERT_NO_THROW(Admin().CreateKey(RegRoot::LocalMachine, kClass + id + "\\InprocServer32")->WriteString("", server));
  }
  void Key(RegRoot root, const std::string& path) { ASSERT_TRUE(Admin().CreateKey(root, path)); }
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (const TAddOnRow& row : model.IEBHOList)
      rows.push_back({row.Name, row.Kind, row.FilePath, row.Analysis, row.ClassId, std::to_string(row.ImageIndex)});
    return rows;
  }
  int RowOf(const std::string& id) const {
    for (size_t i = 0; i < model.IEBHOList.size(); ++i)
      if (model.IEBHOList[i].ClassId == id) return static_cast<int>(i);
    return -1;
  }

  test::TTestApp app;
  THelperObjects model{app.context};
};

TEST_F(HelperObjectsTest, StatisticsGiveTheRowsAndKeepTheFallbackPlacesUnread) {
  Stats(kBar, 1);
  Class(kBar, "Bar Control", "C:\\Bar\\bar.ocx");
  Stats(kSpy, 3);
  Class(kSpy, "Spy Helper", "%SystemRoot%\\spy.dll");
  Stats(kButton, 4);
  ASSERT_NO_THROW(Admin().CreateKey(RegRoot::LocalMachine, kButtons + kButton)->WriteString("ButtonText", "Research"));
  ASSERT_NO_THROW(Admin().CreateKey(RegRoot::LocalMachine, kButtons + kButton)->WriteString("Exec", "C:\\r.exe"));
  // Passed over: a kind stored as text, an unknown kind, a button without
  // text, a class without a name, a statistics key without the browser's key.
  const std::string a = "{A0000000-0000-0000-0000-000000000000}", b = "{B0000000-0000-0000-0000-000000000000}";
  const std::string c = "{C0000000-0000-0000-0000-000000000000}", d = "{D0000000-0000-0000-0000-000000000000}";
  Stats(a, std::nullopt, true);
  Class(a, "Text Kind", "C:\\a.dll");
  Stats(b, 2);
  Class(b, "Other Kind", "C:\\b.dll");
  Stats(c, 4);
  ASSERT_NO_THROW(Admin().CreateKey(RegRoot::LocalMachine, kButtons + c)->WriteString("MenuText", "Menu only"));
  Stats(d, 1);
  Key(RegRoot::LocalMachine, kClass + d);
  Key(RegRoot::CurrentUser, std::string(kStats) + "{E0000000-0000-0000-0000-000000000000}");
  // A helper object without statistics: with any statistics, not listed.
  Key(RegRoot::LocalMachine, kHelpers + std::string("{F0000000-0000-0000-0000-000000000000}"));
  Class("{F0000000-0000-0000-0000-000000000000}", "Unseen Helper", "C:\\f.dll");

  EXPECT_EQ(model.ColumnCaption(0), "Item Name");
  EXPECT_EQ(model.ColumnCaption(1), "State");
  model.Refresh7Click();

  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"Bar Control", kActiveXControl, "C:\\Bar\\bar.ocx", "(Unknown)", kBar, "3"},
                        {"Spy Helper", kAssistantActiveX, "%SystemRoot%\\spy.dll", "(Spyware/Adware) SpyBar", kSpy, "3"},
                        {"Research", kExtensionProgram, "C:\\r.exe", "(Unknown)", kButton, "8"},
                    }));
  EXPECT_EQ(model.ColumnCaption(0), "Item Name (Total 3)");
  EXPECT_EQ(model.ColumnCaption(1), "Item Name (Installed 3)");
  ASSERT_EQ(app.context.HijackList.Rows().size(), 3u);
  const THijackRow& hijack = app.context.HijackList.Rows()[2];
  EXPECT_EQ(hijack.Description, "Browser Help Object");
  EXPECT_EQ(hijack.ItemName, "Research");
  EXPECT_EQ(hijack.Index, 2);
  EXPECT_EQ(hijack.Image, kHelperObjectHijackImage);
  // Every rebuild appends its rows again; only the hijack scan clears them.
  model.Refresh7Click();
  EXPECT_EQ(app.context.HijackList.Rows().size(), 6u);
}

TEST_F(HelperObjectsTest, WithoutStatisticsDownloadedControlsAndHelperObjectsAreListed) {
  Key(RegRoot::LocalMachine, kDownloads + kBar);
  Class(kBar, "Downloaded", "C:\\dl.ocx");
  Key(RegRoot::LocalMachine, std::string(kDownloads) + "NotAClass");
  Key(RegRoot::LocalMachine, kHelpers + kSpy);
  Class(kSpy, "Helper", "C:\\helper.dll");
  Key(RegRoot::LocalMachine, kHelpers + kButton);  // no class key: nothing to load
  // A statistics key that yields no row does not count.
  Stats(kButton, 2);

  model.Refresh7Click();

  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"Downloaded", kActiveXControl, "C:\\dl.ocx", "(Unknown)", kBar, "3"},
                        {"Helper", kAssistantActiveX, "C:\\helper.dll", "(Spyware/Adware) SpyBar", kSpy, "3"},
                    }));
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::CurrentUser, kSwitch));
}

// A server path is outside text: "Open Directory" shows the server in its
// folder, and a path crafted to end in a program's name runs nothing.
TEST_F(HelperObjectsTest, OpenDirectoryShowsTheServerInItsFolder) {
  ASSERT_TRUE(app.platform.files.PutFile("C:\\Tools\\run.exe", "MZ"));
  Key(RegRoot::LocalMachine, kHelpers + kSpy);
  Class(kSpy, "Helper", "C:\\Tools\\run.exe \\x.dll");
  model.Refresh7Click();
  model.Selected = RowOf(kSpy);
  model.OpenFolder3Click();
  EXPECT_EQ(app.platform.shell.explored,
            (std::vector<std::pair<std::string, std::string>>{{"C:\\Tools", "C:\\Tools\\run.exe"}}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
}

TEST_F(HelperObjectsTest, TheStateShownIsTheSelectedAddOnsOwn) {
  for (const std::string& id : {kBar, kSpy, kButton}) {
    Stats(id, 1);
    Class(id, "Control " + id, "C:\\x.dll");
  }
  OpenedKey off = app.platform.registry.CreateKey(RegRoot::CurrentUser, kSwitch + kSpy);
  off->WriteInteger("Flags", 1);
  off->WriteString("Version", "*");
  // A switch of another shape (not this page's) leaves the add-on on.
  app.platform.registry.CreateKey(RegRoot::CurrentUser, kSwitch + kButton)->WriteInteger("Flags", 0);
  model.Refresh7Click();

  model.PMBHOPopup();
  EXPECT_FALSE(model.Menu.RowActions);
  EXPECT_TRUE(model.Menu.OffersDisable);  // before any state was read

  struct Case {
    std::string id;
    const char* state;
    const char* item;
    bool offersDisable;
  };
  // The odd switch comes right after a disabled add-on: nothing carries over.
  for (const Case& c : {Case{kBar, "State: Enabled", "Disable It", true}, Case{kSpy, "State: Disabled", "Enable It", false},
                        Case{kButton, "State: Enabled", "Disable It", true}}) {
    SCOPED_TRACE(c.id);
    model.Selected = RowOf(c.id);
    model.PMBHOPopup();
    EXPECT_TRUE(model.Menu.RowActions);
    EXPECT_EQ(model.Menu.StateCaption, c.state);
    EXPECT_EQ(model.Menu.EnableCaption, c.item);
    EXPECT_EQ(model.Menu.OffersDisable, c.offersDisable);
    EXPECT_EQ(model.Menu.EnableChecked, c.offersDisable);
    EXPECT_EQ(model.Menu.DisableChecked, !c.offersDisable);
    EXPECT_EQ(model.Menu.ClassIdLabel, c.id);
  }
  // A rebuild clears the panel but keeps the menu's texts.
  model.Refresh7Click();
  EXPECT_FALSE(model.Menu.EnableChecked || model.Menu.DisableChecked);
  EXPECT_EQ(model.Menu.ClassIdLabel, "");
  EXPECT_EQ(model.Menu.StateCaption, "State: Enabled");
}

TEST_F(HelperObjectsTest, SwitchingWritesAndDeletesThePerUserSwitchWithABackup) {
  Stats(kBar, 1);
  Class(kBar, "Bar", "C:\\bar.dll");
  model.Refresh7Click();
  model.Selected = 0;

  model.Enable1Click();  // offers "disable"
  OpenedKey key = app.platform.registry.OpenKey(RegRoot::CurrentUser, kSwitch + kBar, RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadInteger("Flags"), 1u);
  EXPECT_EQ(key->ReadString("Version"), "*");
  model.Selected = 0;
  model.Enable1Click();  // now offers "enable"
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::CurrentUser, kSwitch + kBar));
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].What, "Enable Bar");

  // The radio buttons switch without rebuilding; a refused switch is told.
  model.Selected = 0;
  model.RadioButton4Click();
  EXPECT_TRUE(model.Menu.DisableChecked);
  model.RadioButton3Click();
  EXPECT_TRUE(model.Menu.EnableChecked);
  EXPECT_TRUE(app.prompter.boxes.empty());
  app.platform.registry.DenyAccess(RegRoot::CurrentUser, kSwitch);
  model.RadioButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].caption, kHelperObjectsTitle);
  EXPECT_TRUE(model.Menu.EnableChecked);
}

class HelperObjectsRemoveTest : public HelperObjectsTest {
 protected:
  HelperObjectsRemoveTest() {
    sys.platform.files.PutFile("C:\\WINDOWS\\bar.dll", "MZ");
    sys.platform.shell.SetProgram(kTool, 0);
  }
  // The add-on as its installer left it, with its server at `path`.
  test::TTestApp& Plant(test::TTestApp& on, const std::string& path) {
    MemoryRegistry& registry = on.platform.registry.Administrator();
    registry.CreateKey(RegRoot::CurrentUser, kStats + kBar + "\\iexplore")->WriteInteger("Type", 1);
    registry.CreateKey(RegRoot::LocalMachine, kClass + kBar)->WriteString("", "Bar");
    registry.CreateKey(RegRoot::LocalMachine, kClass + kBar + "\\InprocServer32")->WriteString("", path);
    registry.CreateKey(RegRoot::LocalMachine, kDownloads + kBar + "\\DownloadInformation");
    return on;
  }

  test::TTestApp sys;
};

TEST_F(HelperObjectsRemoveTest, OnlyAnExistingLibraryNotInUseIsUnregistered) {
  struct Case {
    const char* path;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {"C:\\WINDOWS\\missing.dll", ""},
      {"C:\\WINDOWS\\held.dll", ""},  // in use by a running browser
      {"C:\\WINDOWS\\tool.exe", kCannotRemoveActiveX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    test::TTestApp on;
    on.platform.files.PutFile("C:\\WINDOWS\\held.dll", "MZ");
    on.platform.files.HoldOpen("C:\\WINDOWS\\held.dll");
    on.platform.files.PutFile("C:\\WINDOWS\\tool.exe", "MZ");
    Plant(on, c.path);
    THelperObjects page{on.context};
    page.Refresh7Click();
    page.Selected = 0;
    on.prompter.Answer(PromptAnswer::Yes);
    EXPECT_FALSE(page.Remove1Click());
    ASSERT_EQ(on.prompter.boxes.size(), *c.message ? 2u : 1u);
    if (*c.message) {
      EXPECT_EQ(on.prompter.boxes[1].text, c.message);
    }
    EXPECT_TRUE(on.platform.shell.runs.empty());
    EXPECT_TRUE(on.platform.registry.KeyExists(RegRoot::LocalMachine, kClass + kBar));
  }
}

TEST_F(HelperObjectsRemoveTest, ALowerCasePlaceholderIsExpandedAndTheKeysGoAfterTheirBackup) {
  // An administrator's context over the same fakes.
  Plant(sys, "%systemroot%\\bar.dll");
  MemoryRegistry& registry = sys.platform.registry.Administrator();
  TAppContext context = test::AdminContext(sys);
  THelperObjects page{context};
  page.Refresh7Click();
  page.Selected = 0;
  sys.prompter.Answer(PromptAnswer::No);
  EXPECT_FALSE(page.Remove1Click());
  EXPECT_TRUE(sys.platform.shell.runs.empty());

  sys.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.Remove1Click());
  ASSERT_EQ(sys.platform.shell.runs.size(), 1u);
  EXPECT_EQ(sys.platform.shell.runs[0].commandLine, std::string(kTool) + " /u /s \"C:\\WINDOWS\\bar.dll\"");
  EXPECT_GT(sys.platform.shell.runs[0].timeLimitMs, 0u);
  EXPECT_EQ(sys.prompter.boxes.size(), 2u);  // the two questions only
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kClass + kBar));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar));
  // The file, the statistics and the switch are left alone.
  EXPECT_TRUE(sys.platform.files.FileExists("C:\\WINDOWS\\bar.dll"));
  EXPECT_TRUE(registry.KeyExists(RegRoot::CurrentUser, kStats + kBar));
  EXPECT_EQ(context.Backups.List().size(), 2u);
  EXPECT_TRUE(page.IEBHOList.empty());
}

// Installers keep a server's path with any of the system's variables in
// it: each is expanded before the file is looked at or unregistered.
TEST_F(HelperObjectsRemoveTest, EveryEnvironmentVariableInTheServersPathIsExpanded) {
  const std::pair<const char*, const char*> cases[] = {
      {"%ProgramFiles%\\Bar\\bar.dll", "C:\\Program Files\\Bar\\bar.dll"},
      {"%CommonProgramFiles%\\Bar\\bar.ocx", "C:\\Program Files\\Common Files\\Bar\\bar.ocx"},
      {"%windir%\\system32\\bar.dll", "C:\\WINDOWS\\system32\\bar.dll"},
      {"C:\\Bar\\%NotSet%\\bar.dll", "C:\\Bar\\%NotSet%\\bar.dll"},  // not a variable: kept
  };
  for (const auto& [stored, expanded] : cases) {
    SCOPED_TRACE(stored);
    test::TTestApp on;
    on.platform.shell.SetProgram(kTool, 0);
    on.platform.files.PutFile(expanded, "MZ");
    Plant(on, stored);
    TAppContext context = test::AdminContext(on);
    THelperObjects page{context};
    page.Refresh7Click();
    page.Selected = 0;
    EXPECT_EQ(page.ExpandedPath(page.IEBHOList[0].FilePath), expanded);
    on.prompter.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(page.Remove1Click());
    ASSERT_EQ(on.platform.shell.runs.size(), 1u);
    EXPECT_EQ(on.platform.shell.runs[0].commandLine, std::string(kTool) + " /u /s \"" + expanded + "\"");
  }
}

TEST_F(HelperObjectsRemoveTest, AKeyTheUserMayNotChangeStopsTheRemovalBeforeTheToolRuns) {
  // A standard user may not change the machine's classes.
  Plant(sys, "C:\\WINDOWS\\bar.dll");
  THelperObjects page{sys.context};
  page.Refresh7Click();
  page.Selected = 0;
  sys.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(page.Remove1Click());
  const std::vector<std::string> texts = sys.prompter.Texts();
  ASSERT_EQ(texts.size(), 2u);
  // Without a window to restart (the console), the text says how to run elevated.
  EXPECT_EQ(texts[1], RegistryChangeFailure("HKEY_LOCAL_MACHINE\\" + std::string(kClass) + kBar, RegStatus::Refused) +
                          "\n" + kConsoleElevationHint);
  EXPECT_EQ(sys.context.Elevation.Refusals(), 1);
  EXPECT_TRUE(sys.platform.shell.runs.empty());
  EXPECT_TRUE(sys.platform.registry.KeyExists(RegRoot::LocalMachine, kClass + kBar));
  EXPECT_TRUE(sys.context.Backups.List().empty());
  ASSERT_EQ(page.IEBHOList.size(), 1u);
}

// A server under Program Files cannot be opened for writing by a standard
// user: that is no file in use, and the removal says it needs an
// administrator instead of ending silently.
TEST_F(HelperObjectsRemoveTest, AServerTheUserMayNotWriteNeedsAnAdministratorAndNothingIsDone) {
  const std::string server = "C:\\Program Files\\Bar\\bar.dll";
  const std::string told = NeedsAdministratorText("remove Bar", server);
  const struct {
    const char* name;
    bool window;
    PromptAnswer restart;  // the answer to the restart question in the window
    std::string text;
    size_t restarts;
  } cases[] = {
      {"the window, No", true, PromptAnswer::No, told + "\n\n" + kRestartQuestion, 0},
      {"the window, Yes", true, PromptAnswer::Yes, told + "\n\n" + kRestartQuestion, 1},
      {"the console", false, PromptAnswer::Ok, told + "\n" + kConsoleElevationHint, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TTestApp on;
    on.platform.shell.SetProgram(kTool, 0);
    on.platform.files.PutFile(server, "MZ");
    on.platform.files.DenyWriting(server);
    Plant(on, server);
    int ended = 0;
    if (c.window) {
      on.context.Elevation.EndForRestart = [&] { ++ended; };
      on.context.Elevation.CurrentPage = [] { return int{kHelperObjectPage}; };
    }
    THelperObjects page{on.context};
    page.Refresh7Click();
    page.Selected = 0;
    on.prompter.Answer(PromptAnswer::Yes);
    if (c.window) on.prompter.Answer(c.restart);
    EXPECT_FALSE(page.Remove1Click());
    ASSERT_EQ(on.prompter.boxes.size(), 2u);
    EXPECT_EQ(on.prompter.boxes[1].text, c.text);
    EXPECT_EQ(on.prompter.boxes[1].buttons, c.window ? PromptButtons::YesNo : PromptButtons::Ok);
    EXPECT_EQ(on.context.Elevation.Refusals(), 1);
    // Nothing was unregistered, saved or deleted; the row stays.
    ASSERT_EQ(on.platform.shell.runs.size(), c.restarts);
    if (c.restarts) {
      EXPECT_EQ(on.platform.shell.runs[0].commandLine,
                "\"C:\\Program Files\\Tidewall\\Tidewall.exe\" /handover /page 7");
    }
    EXPECT_EQ(ended, static_cast<int>(c.restarts));
    EXPECT_TRUE(on.platform.registry.KeyExists(RegRoot::LocalMachine, kClass + kBar));
    EXPECT_TRUE(on.context.Backups.List().empty());
    EXPECT_EQ(page.IEBHOList.size(), 1u);
  }
}

// An elevated run never has the registration tool run a library that a
// user without administrator rights could have put in place or changed (in
// a folder of theirs, or a file opened to them): it says so, and removes
// the entries alone, after their backup, when the user wants.
TEST_F(HelperObjectsRemoveTest, AnElevatedRunRunsNoServerStandardUsersMayChange) {
  const struct {
    const char* server;
    bool fileOpened;  // the file's own rights let users change it
    std::optional<PromptAnswer> entriesAlone;  // none: the server is run
  } cases[] = {
      {"C:\\Users\\me\\AppData\\Local\\Bar\\bar.dll", false, PromptAnswer::No},
      {"C:\\Users\\me\\AppData\\Local\\Bar\\bar.dll", false, PromptAnswer::Yes},
      {"C:\\Program Files\\Bar\\bar.dll", true, PromptAnswer::Yes},
      {"C:\\Program Files\\Bar\\bar.dll", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.server) + (c.fileOpened ? ", file opened" : ""));
    test::TTestApp on{MemoryRegistry::User::Standard};
    on.platform.shell.SetProgram(kTool, 0);
    on.platform.files.PutFile(c.server, "MZ");
    if (c.fileOpened) on.platform.files.SetWritableByStandardUsers(c.server, true);
    Plant(on, c.server);
    TAppContext context = test::ElevatedContext(on);
    THelperObjects page{context};
    page.Refresh7Click();
    page.Selected = 0;
    on.prompter.Answer(PromptAnswer::Yes);
    if (c.entriesAlone) on.prompter.Answer(*c.entriesAlone);
    const bool removed = c.entriesAlone.value_or(PromptAnswer::Yes) == PromptAnswer::Yes;
    EXPECT_EQ(page.Remove1Click(), removed);
    std::vector<std::string> asked = {kRemoveAddOnQuestion};
    if (c.entriesAlone) asked.push_back(UntrustedServerQuestion(c.server));
    EXPECT_EQ(on.prompter.Texts(), asked);
    EXPECT_EQ(on.platform.shell.runs.size(), c.entriesAlone ? 0u : 1u);
    EXPECT_EQ(on.platform.registry.KeyExists(RegRoot::LocalMachine, kClass + kBar), !removed);
    EXPECT_EQ(on.platform.registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar), !removed);
    EXPECT_EQ(context.Backups.List().size(), removed ? 2u : 0u);
  }
}

// The server deletes its own class while it unregisters, and the window
// answers clicks meanwhile: the class was saved before, and the list is not
// refilled or removed from under the removal.
TEST_F(HelperObjectsRemoveTest, KeysAreSavedBeforeTheServerRunsAndTheListWaitsForIt) {
  Plant(sys, "C:\\WINDOWS\\bar.dll");
  MemoryRegistry& registry = sys.platform.registry.Administrator();
  TAppContext context = test::AdminContext(sys);
  THelperObjects page{context};
  page.Refresh7Click();
  page.Selected = 0;
  sys.platform.shell.SetProgram(kTool, 5);  // it fails, having deleted its class already
  bool ran = false;
  sys.platform.shell.OnRun = [&](const std::string&) {
    ran = true;
    registry.DeleteKey(RegRoot::LocalMachine, kClass + kBar);
    EXPECT_THROW(page.Refresh7Click(), BusyError);
    EXPECT_FALSE(page.Remove1Click());
    page.IEBHOListColumnClick(0);
    EXPECT_EQ(page.IEBHOList.size(), 1u);
  };
  sys.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(page.Remove1Click());
  ASSERT_TRUE(ran);
  const std::vector<std::string> texts = sys.prompter.Texts();
  ASSERT_EQ(texts.size(), 2u);  // the question, then the failure
  EXPECT_EQ(texts[1], UnregisterFailureText("C:\\WINDOWS\\bar.dll", UnregisterResult::Failed));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar));
  EXPECT_FALSE(page.Busy());

  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  for (const TBackupEntry& backup : backups) context.Backups.Restore(backup.Id);
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, kClass + kBar + "\\InprocServer32"));
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar + "\\DownloadInformation"));
}

// 32-bit add-ons register their classes, buttons and downloads in the
// 32-bit view of the machine's keys: both views are listed, a row of the
// other view naming it, and a removal acts in its row's view only.
TEST_F(HelperObjectsTest, AddOnsOfBothViewsAreListedEachWithItsView) {
  const std::string other = ViewSuffix(kOtherView);
  Stats(kBar, 1);
  Class(kBar, "Bar", "C:\\bar64.dll");
  Admin().CreateKey(RegRoot::LocalMachine, kClass + kBar, kOtherView)->WriteString("", "Bar");
  Admin().CreateKey(RegRoot::LocalMachine, kClass + kBar + "\\InprocServer32", kOtherView)->WriteString("", "C:\\bar32.dll");
  Stats(kButton, 4);
  Admin().CreateKey(RegRoot::LocalMachine, kButtons + kButton, kOtherView)->WriteString("ButtonText", "Go");
  model.Refresh7Click();
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"Bar", kActiveXControl, "C:\\bar64.dll", "(Unknown)", kBar, "3"},
                        {"Bar" + other, kActiveXControl, "C:\\bar32.dll", "(Unknown)", kBar, "3"},
                        {"Go" + other, kExtensionProgram, "", "(Unknown)", kButton, "8"},
                    }));
  EXPECT_EQ(model.IEBHOList[1].Key, (RegPlace{RegRoot::LocalMachine, kClass + kBar, kOtherView}));
  ASSERT_EQ(app.context.HijackList.Rows().size(), 3u);
  EXPECT_EQ(app.context.HijackList.Rows()[1].ItemName, "Bar" + other);

  // Without statistics: the download and helper keys of either view.
  test::TTestApp bare;
  MemoryRegistry& registry = bare.platform.registry.Administrator();
  registry.CreateKey(RegRoot::LocalMachine, kHelpers + kSpy, kOtherView);
  registry.CreateKey(RegRoot::LocalMachine, kClass + kSpy, kOtherView)->WriteString("", "Helper");
  THelperObjects page{bare.context};
  page.Refresh7Click();
  ASSERT_EQ(page.IEBHOList.size(), 1u);
  EXPECT_EQ(page.IEBHOList[0].Name, "Helper" + other);
  EXPECT_EQ(page.IEBHOList[0].Kind, kAssistantActiveX);
  EXPECT_EQ(page.IEBHOList[0].Key.view, kOtherView);
}

TEST_F(HelperObjectsRemoveTest, AnAddOnOfTheOtherViewGoesFromThatViewOnly) {
  for (const RegView view : {RegView::Native, kOtherView}) {
    MemoryRegistry& registry = sys.platform.registry.Administrator();
    registry.CreateKey(RegRoot::LocalMachine, kClass + kBar, view)->WriteString("", "Bar");
    registry.CreateKey(RegRoot::LocalMachine, kClass + kBar + "\\InprocServer32", view)
        ->WriteString("", "C:\\WINDOWS\\bar.dll");
    registry.CreateKey(RegRoot::LocalMachine, kDownloads + kBar, view);
  }
  sys.platform.registry.CreateKey(RegRoot::CurrentUser, kStats + kBar + "\\iexplore")->WriteInteger("Type", 1);
  const RegPlace otherClass{RegRoot::LocalMachine, kClass + kBar, kOtherView};

  // A standard user is refused, with the key of that view named.
  {
    THelperObjects page{sys.context};
    page.Refresh7Click();
    page.Selected = 1;
    sys.prompter.Answer(PromptAnswer::Yes);
    EXPECT_FALSE(page.Remove1Click());
    EXPECT_EQ(sys.prompter.Texts().back(),
              RegistryChangeFailure(otherClass.FullName(), RegStatus::Refused) + "\n" + kConsoleElevationHint);
    EXPECT_TRUE(sys.platform.shell.runs.empty());
  }

  TAppContext context = test::AdminContext(sys);
  THelperObjects page{context};
  page.Refresh7Click();
  page.Selected = 1;
  sys.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.Remove1Click());
  Registry& registry = sys.platform.registry;
  EXPECT_FALSE(registry.KeyExists(otherClass.root, otherClass.path, kOtherView));
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar, kOtherView));
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, kClass + kBar));
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, kDownloads + kBar));
  const auto saved = context.Backups.List();
  ASSERT_EQ(saved.size(), 2u);
  for (const TBackupEntry& entry : saved) EXPECT_EQ(entry.View, ResolveView(kOtherView));
  EXPECT_EQ(page.IEBHOList.size(), 1u);
}

}  // namespace
}  // namespace tw
