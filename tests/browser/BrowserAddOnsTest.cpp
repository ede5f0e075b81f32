// The Browser Add-ons list over profiles written by the tests: each browser's
// layout, how each extension came, what it may do, and the profiles that
// cannot be read.
#include "browser/BrowserAddOns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kLocal[] = "C:\\Users\\User\\AppData\\Local\\";
constexpr char kRoaming[] = "C:\\Users\\User\\AppData\\Roaming\\";
constexpr char kChrome[] = "C:\\Users\\User\\AppData\\Local\\Google\\Chrome\\User Data\\";
constexpr char kStoreId[] = "aaaabbbbccccddddeeeeffffgggghhhh";
constexpr char kPushedId[] = "pppppppppppppppppppppppppppppppp";

class BrowserAddOnsTest : public ::testing::Test {
 protected:
  BrowserAddOnsTest() { app.platform.shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming"); }

  void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(app.platform.files.PutFile(path, text)); }
  // An extension folder with its manifest (and a locale's messages).
  void PutExtension(const std::string& folder, const std::string& manifest, const std::string& messages = {}) {
    Put(folder + "manifest.json", manifest);
    if (!messages.empty()) Put(folder + "_locales\\en\\messages.json", messages);
  }
  std::vector<std::vector<std::string>> Rows() {
    TBrowserAddOns page(app.context);
    page.ListAddOns();
    notice = page.Notice;
    return page.Text().Rows;
  }
  const std::vector<std::string>* RowOf(const std::vector<std::vector<std::string>>& rows, const std::string& id) {
    for (const auto& row : rows)
      if (row[3] == id) return &row;
    return nullptr;
  }

  test::TTestApp app;
  std::string notice;
};

TEST_F(BrowserAddOnsTest, NoBrowserMeansNoRowsAndANotice) {
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(notice, kNoBrowserFound);
  // A user-data folder without any profile is a browser with nothing to list.
  app.platform.files.CreateFolder(std::string(kChrome));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(notice, "");
}

TEST_F(BrowserAddOnsTest, ChromiumProfilesFromLocalStateWithTheirExtensions) {
  Put(std::string(kChrome) + "Local State",
      R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 2":{"name":"Work"},"..":{"name":"x"}}}})");
  // The store's extension, named through its default locale; one pushed in
  // by another program; one unpacked from a folder of the user's.
  Put(std::string(kChrome) + "Default\\Secure Preferences",
      std::string(R"({"extensions":{"settings":{")") + kStoreId +
          R"(":{"location":1,"from_webstore":true,"path":")" + kStoreId + R"(\\1.2_0","state":1},)"
          R"("mhjfbmdgcfjbbpaeojofohoefgiehjai":{"location":5,"path":"C:\\pdf"},")" +
          kPushedId + R"(":{"location":3,"path":")" + kPushedId + R"(\\3.0_0","disable_reasons":[1]}}}})");
  PutExtension(std::string(kChrome) + "Default\\Extensions\\" + kStoreId + "\\1.2_0\\",
               R"({"name":"__MSG_appName__","version":"1.2","default_locale":"en","permissions":["storage","tabs"]})",
               R"({"APPNAME":{"message":"Tab Tidy"}})");
  PutExtension(std::string(kChrome) + "Default\\Extensions\\" + kPushedId + "\\3.0_0\\",
               R"({"name":"Deal Finder","version":"3.0","permissions":["webRequest","<all_urls>"],)"
               R"("content_scripts":[{"matches":["*://*/*"]}]})");
  Put(std::string(kChrome) + "Profile 2\\Preferences",
      R"({"extensions":{"settings":{"uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu":{"location":4,"path":"D:\\dev\\ext",)"
      R"("manifest":{"name":"My Tool","version":"0.1","host_permissions":["https://example.com/*"]}}}}})");

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);  // the browser's own part is left out
  const auto* store = RowOf(rows, kStoreId);
  ASSERT_TRUE(store);
  EXPECT_EQ(*store, (std::vector<std::string>{"Google Chrome", "Person 1", "Tab Tidy", kStoreId, "1.2", "Enabled",
                                              "Store", "storage, tabs", ""}));
  const auto* pushed = RowOf(rows, kPushedId);
  ASSERT_TRUE(pushed);
  EXPECT_EQ((*pushed)[5], "Disabled");
  EXPECT_EQ((*pushed)[6], "Another program");
  EXPECT_EQ((*pushed)[7], "webRequest, all sites");
  EXPECT_EQ((*pushed)[8], "Installed by another program, Broad permissions");
  const auto* unpacked = RowOf(rows, "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu");
  ASSERT_TRUE(unpacked);
  EXPECT_EQ((*unpacked)[1], "Work");
  EXPECT_EQ((*unpacked)[2], "My Tool");
  EXPECT_EQ((*unpacked)[8], "Unpacked");
}

// "Open Directory" shows an extension's folder, and nothing for a path that
// names a program.
TEST_F(BrowserAddOnsTest, OpenDirectoryShowsOnlyAnExtensionsFolder) {
  ASSERT_TRUE(app.platform.files.CreateFolder("C:\\Dev\\ext"));
  Put("C:\\Tools\\run.exe", "MZ");
  Put(std::string(kChrome) + "Default\\Preferences",
      R"({"extensions":{"settings":{"uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu":{"location":4,"path":"C:\\Dev\\ext",)"
      R"("manifest":{"name":"Mine"}},"rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr":{"location":4,"path":"C:\\Tools\\run.exe",)"
      R"("manifest":{"name":"Run"}}}}})");
  TBrowserAddOns page(app.context);
  page.ListAddOns();
  ASSERT_EQ(page.AddOnList.size(), 2u);
  for (size_t row = 0; row < page.AddOnList.size(); ++row) {
    page.Selected = static_cast<int>(row);
    page.OpenFolder();
  }
  EXPECT_EQ(app.platform.shell.explored, (std::vector<std::pair<std::string, std::string>>{{"C:\\Dev\\ext", ""}}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
}

// Where an extension came from decides the signals, policy and registry
// entries of both roots included.
TEST_F(BrowserAddOnsTest, InstallKindsAndTheirAnalysis) {
  app.platform.files.CreateFolder(std::string(kChrome) + "Default");
  const std::string prefs = std::string(R"({"extensions":{"settings":{)") +
                            R"("forcedbypolicyforcedbypolicyforc":{"location":1,"manifest":{"name":"A"}},)"
                            R"("namedinregistrynamedinregistryna":{"location":1,"manifest":{"name":"B"}},)"
                            R"("policydownloadpolicydownloadpoli":{"location":7,"manifest":{"name":"C"}},)"
                            R"("sideloadedsideloadedsideloadedsi":{"location":1,"from_webstore":false,"manifest":{"name":"D"}},)"
                            R"("commandlinecommandlinecommandlin":{"location":8,"manifest":{"name":"E"}}}}})";
  Put(std::string(kChrome) + "Default\\Preferences", prefs);
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::LocalMachine, "Software\\Policies\\Google\\Chrome\\ExtensionInstallForcelist")
      ->WriteString("1", "forcedbypolicyforcedbypolicyforc;https://clients2.example/service/update2/crx");
  app.platform.registry.CreateKey(RegRoot::CurrentUser,
                                  "Software\\Google\\Chrome\\Extensions\\namedinregistrynamedinregistryna");

  struct Case {
    const char* id;
    const char* installed;
    const char* analysis;
  } cases[] = {
      {"forcedbypolicyforcedbypolicyforc", "Policy", "Policy forced"},
      {"namedinregistrynamedinregistryna", "Another program", "Installed by another program"},
      {"policydownloadpolicydownloadpoli", "Policy", "Policy forced"},
      {"sideloadedsideloadedsideloadedsi", "Store", "Not from the store"},
      {"commandlinecommandlinecommandlin", "Command line", "Unpacked"},
  };
  const auto rows = Rows();
  for (const Case& c : cases) {
    const auto* row = RowOf(rows, c.id);
    ASSERT_TRUE(row) << c.id;
    EXPECT_EQ((*row)[6], c.installed) << c.id;
    EXPECT_EQ((*row)[8], c.analysis) << c.id;
  }
}

// A profile that cannot be read is a row that says why, and the others still list.
TEST_F(BrowserAddOnsTest, UnreadableProfilesAreRowsThatSayWhy) {
  Put(std::string(kChrome) + "Local State", R"({"profile":{"info_cache":{"Default":{},"Profile 1":{},"Profile 3":{}}}})");
  Put(std::string(kChrome) + "Default\\Preferences", "{\"extensions\": {\"settings\": {");  // cut short
  Put(std::string(kChrome) + "Default\\Secure Preferences", "{\"extensions\"");
  app.platform.files.PutFile(std::string(kChrome) + "Profile 1\\Preferences", std::string(kBrowserFileLimit + 1, ' '));
  // Beside a fine extension, one whose manifest is damaged and one whose
  // locale's messages are.
  Put(std::string(kChrome) + "Profile 3\\Preferences",
      R"({"extensions":{"settings":{"okokokokokokokokokokokokokokokok":{"manifest":{"name":"Fine"}},)"
      R"("badmanifestbadmanifestbadmanifes":{"path":"bad\\1"},)"
      R"("badlocalebadlocalebadlocalebadlo":{"path":"loc\\1"}}}})");
  Put(std::string(kChrome) + "Profile 3\\Extensions\\bad\\1\\manifest.json", "{\"name\":");
  PutExtension(std::string(kChrome) + "Profile 3\\Extensions\\loc\\1\\",
               R"({"name":"__MSG_app__","default_locale":"en","version":"3"})", "[not, json");
  const std::string edge = std::string(kLocal) + "Microsoft\\Edge\\User Data\\";
  Put(edge + "Local State", "not json");
  app.platform.files.CreateFolder(edge + "Default");
  Put(std::string(kRoaming) + "Mozilla\\Firefox\\profiles.ini",
      "[General]\r\nStartWithLastProfile=1\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
      "Path=Profiles/abc.default-release\r\n[Profile1]\r\nName=gone\r\nIsRelative=0\r\nPath=E:\\gone\r\n");
  Put(std::string(kRoaming) + "Mozilla\\Firefox\\Profiles\\abc.default-release\\extensions.json",
      R"({"addons":[{"id":"tracker@example","type":"extension","version":"2","active":true,"location":"winreg-app-user",)"
      R"("signedState":0,"defaultLocale":{"name":"Shopping Pal"},"userPermissions":{"permissions":["proxy"],"origins":[]}},)"
      R"({"id":"theme@example","type":"theme"},{"id":"builtin@example","type":"extension","location":"app-builtin"}]})");

  const auto rows = Rows();
  std::vector<std::string> unreadable;
  for (const auto& row : rows)
    if (row[5] == kAddOnUnreadable) unreadable.push_back(row[0] + "/" + row[1] + ": " + row[2]);
  EXPECT_EQ(unreadable, (std::vector<std::string>{
                            "Google Chrome/Default: Secure Preferences is damaged: it is no JSON file. Preferences is "
                            "damaged: it is no JSON file.",
                            "Google Chrome/Profile 1: Preferences is too large to read (16 MB).",
                            "Google Chrome/Profile 3: badlocalebadlocalebadlocalebadlo: messages.json is damaged: it is "
                            "no JSON file.",
                            "Google Chrome/Profile 3: badmanifestbadmanifestbadmanifes: manifest.json is damaged: it is "
                            "no JSON file.",
                            "Microsoft Edge/Local State: Local State is damaged: it is no JSON file.",
                            "Firefox/gone: The profile folder E:\\gone\\ is missing.",
                        }));
  ASSERT_TRUE(RowOf(rows, "okokokokokokokokokokokokokokokok"));
  // Their own rows stay, with what the settings and the manifest still tell.
  EXPECT_EQ((*RowOf(rows, "badmanifestbadmanifestbadmanifes"))[2], "badmanifestbadmanifestbadmanifes");
  EXPECT_EQ((*RowOf(rows, "badlocalebadlocalebadlocalebadlo"))[2], "__MSG_app__");
  const auto* firefox = RowOf(rows, "tracker@example");
  ASSERT_TRUE(firefox);
  EXPECT_EQ(*firefox, (std::vector<std::string>{"Firefox", "default-release", "Shopping Pal", "tracker@example", "2",
                                                "Enabled", "Another program", "proxy",
                                                "Installed by another program, Not from the store, Broad permissions"}));
  EXPECT_FALSE(RowOf(rows, "theme@example"));
  EXPECT_FALSE(RowOf(rows, "builtin@example"));
}

// One folder under two names is one profile, a relative extension path that
// steps out of the profile names no folder of it, and neither does a
// Firefox add-on's path that is not whole.
TEST_F(BrowserAddOnsTest, AProfileNamedTwiceListsOnceAndNoFolderLiesOutsideItsProfile) {
  Put(std::string(kChrome) + "Local State", R"({"profile":{"info_cache":{"Default":{},"default":{}}}})");
  Put(std::string(kChrome) + "Default\\Preferences",
      R"({"extensions":{"settings":{"outoutoutoutoutoutoutoutoutoutou":{"path":"..\\..\\..\\Windows","manifest":{"name":"Out"}},)"
      R"("dotsdotsdotsdotsdotsdotsdotsdots":{"path":"x/... /y","manifest":{"name":"Dots"}},)"
      R"("inininininininininininininininin":{"path":"inininininininininininininininin\\1.0_0","manifest":{"name":"In"}},)"
      R"("absabsabsabsabsabsabsabsabsabsab":{"path":"D:\\Unpacked\\ext","location":4,"manifest":{"name":"Abs"}}}}})");
  const std::string firefox = std::string(kRoaming) + "Mozilla\\Firefox\\";
  Put(firefox + "profiles.ini",
      "[Profile0]\r\nPath=Profiles/p.default/\r\n[Profile1]\r\nName=again\r\nIsRelative=0\r\nPath=" + firefox +
          "profiles\\x\\..\\P.DEFAULT\r\n");
  Put(firefox + "Profiles\\p.default\\extensions.json",
      R"({"addons":[{"id":"one@example","type":"extension","path":"C:\\Users\\User\\one.xpi"},)"
      R"({"id":"rel@example","type":"extension","path":"..\\..\\rel.xpi"}]})");

  TBrowserAddOns page(app.context);
  page.ListAddOns();
  std::vector<std::string> rows;
  for (const TBrowserAddOnRow& row : page.AddOnList) rows.push_back(row.Profile + "|" + row.Name + "|" + row.Folder);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Default|Abs|D:\\Unpacked\\ext\\",
                      "Default|Dots|",
                      "Default|In|" + std::string(kChrome) + "Default\\Extensions\\inininininininininininininininin\\1.0_0\\",
                      "Default|Out|",
                      "Profiles\\p.default\\|one@example|C:\\Users\\User\\one.xpi",
                      "Profiles\\p.default\\|rel@example|",
                  }));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

constexpr char kForcelist[] = "Software\\Policies\\Google\\Chrome\\ExtensionInstallForcelist";
constexpr char kBlocklist[] = "Software\\Policies\\Google\\Chrome\\ExtensionInstallBlocklist";
constexpr char kForcedId[] = "forcedbypolicyforcedbypolicyforc";

// A policy-forced extension removed in both roles: the force list's value
// goes (saved first, restored by its backup) and the block list names it;
// a standard user may change neither machine policies nor the user's, and
// is told with nothing counted as done.
class AddOnRemovalTest : public ::testing::TestWithParam<bool> {
 protected:
  AddOnRemovalTest() : app(GetParam() ? MemoryRegistry::User::Administrator : MemoryRegistry::User::Standard) {
    app.platform.files.PutFile(std::string(kChrome) + "Default\\Preferences",
                               std::string(R"({"extensions":{"settings":{")") + kForcedId +
                                   R"(":{"location":1,"manifest":{"name":"Coupon Helper"}}}}})");
    app.platform.registry.Administrator()
        .CreateKey(RegRoot::LocalMachine, kForcelist)
        ->WriteString("1", std::string(kForcedId) + ";https://update.example/crx");
    app.platform.registry.CreateKey(RegRoot::CurrentUser,
                                    std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId)
        ->WriteString("update_url", "https://update.example/crx");
    // A 32-bit installer names it for every user, in the 32-bit view.
    app.platform.registry.Administrator()
        .CreateKey(RegRoot::LocalMachine, std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId,
                   RegView::Bits32)
        ->WriteString("path", "C:\\Program Files (x86)\\Deals\\deals.crx");
  }
  bool NamedForTheMachine() {
    return app.platform.registry.KeyExists(RegRoot::LocalMachine,
                                           std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId,
                                           RegView::Bits32);
  }
  // The values of the browser's keys in both roots and views, as export
  // text. Keys that hold no value are left out: the block list's key a
  // removal made stays after its restore, empty, as "reg import" leaves it.
  std::string Registry() {
    std::vector<TRegFileKey> held;
    for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
      for (const RegView view : {RegView::Bits32, RegView::Bits64})
        for (const char* key : {"Software\\Policies\\Google", "Software\\Google"})
          for (TRegFileKey& section : ExportKeyTree(app.platform.registry, root, key, view))
            if (!section.values.empty()) held.push_back(std::move(section));
    return WriteRegFile(held, RegFileForm::Own);
  }
  bool Forced() { return app.platform.registry.OpenKey(RegRoot::LocalMachine, kForcelist, RegAccess::Read)->ValueExists("1"); }

  test::TTestApp app;
};

TEST_P(AddOnRemovalTest, TakesAwayWhatInstallsItAndBlocksIt) {
  const bool admin = GetParam();
  TBrowserAddOns page(app.context);
  page.ListAddOns();
  ASSERT_EQ(page.AddOnList.size(), 1u);
  page.Selected = 0;
  // Not while the browser runs.
  app.processes.AddProcess(4242, "chrome.exe");
  app.prompter.Answer(PromptAnswer::Yes);
  page.RemoveSelected();
  EXPECT_TRUE(Forced());
  app.processes.End(4242);

  const std::string before = Registry();
  app.prompter.Answer(PromptAnswer::Yes);
  page.RemoveSelected();
  // The user's own key other programs wrote always goes.
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::CurrentUser,
                                               std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId));
  EXPECT_EQ(Forced(), !admin);
  EXPECT_EQ(NamedForTheMachine(), !admin) << "the 32-bit view's key goes from that view";
  const OpenedKey blocked =
      app.platform.registry.OpenKey(admin ? RegRoot::LocalMachine : RegRoot::CurrentUser, kBlocklist, RegAccess::Read);
  EXPECT_EQ(static_cast<bool>(blocked), admin);
  if (blocked) {
    EXPECT_EQ(blocked->ReadString("1"), kForcedId);
  }
  ASSERT_EQ(page.AddOnList.size(), 1u);  // the browser takes it away at its next start
  EXPECT_EQ(page.AddOnList[0].State, admin ? kAddOnBlocked : "Enabled");

  // Every backup the removal made undoes it: what was deleted comes back,
  // and the block it wrote goes. A refused block left no backup behind.
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u) << "one removal, one backup";
  EXPECT_EQ(backups[0].What, admin ? "The install of add-on " + std::string(kForcedId) + ", 2 values and 2 keys"
                                   : "The install of add-on " + std::string(kForcedId) + ", 0 values and 1 key");
  EXPECT_NE(app.prompter.boxes.back().text.find("backup " + backups[0].Id), std::string::npos);
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(Registry(), before);
  EXPECT_TRUE(Forced());
  EXPECT_TRUE(NamedForTheMachine());
  EXPECT_TRUE(app.platform.registry.KeyExists(RegRoot::CurrentUser,
                                              std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId));
  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    if (const OpenedKey list = app.platform.registry.OpenKey(root, kBlocklist, RegAccess::Read)) {
      EXPECT_TRUE(list->ValueNames().empty()) << RegRootName(root);
    }
  page.ListAddOns();
  EXPECT_EQ(page.AddOnList[0].State, "Enabled");
}

// Without its backup a removal could not be undone: nothing of it is made.
TEST_P(AddOnRemovalTest, ARemovalWhoseBackupCannotBeWrittenChangesNothing) {
  app.platform.files.PutFile(app.context.Backups.Folder(), "a file where the backups' folder goes");
  TBrowserAddOns page(app.context);
  page.ListAddOns();
  page.Selected = 0;
  const std::string before = Registry();
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(page.RemoveSelected());
  EXPECT_EQ(Registry(), before);
  EXPECT_TRUE(app.platform.registry.KeyExists(RegRoot::CurrentUser,
                                              std::string("Software\\Google\\Chrome\\Extensions\\") + kForcedId));
  const auto told = std::find_if(app.prompter.boxes.begin(), app.prompter.boxes.end(), [](const auto& box) {
    return box.text.find("the registry was not changed") != std::string::npos;
  });
  EXPECT_NE(told, app.prompter.boxes.end());
}

// A Firefox add-on named in the registry for the user and for the machine:
// what the role may change goes, saved as one backup whose restore brings
// it all back; the add-on's file goes into the quarantine, apart from it.
TEST_P(AddOnRemovalTest, AFirefoxAddOnsEntriesAreOneBackupAndItsFileIsQuarantined) {
  const bool admin = GetParam();
  const std::string xpi = "C:\\Users\\User\\other.xpi";
  const std::string places = "Software\\Mozilla\\Firefox\\Extensions";
  app.platform.shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming");
  app.platform.files.PutFile("C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\profiles.ini",
                             "[Profile0]\r\nName=main\r\nPath=Profiles/s.default\r\n");
  app.platform.files.PutFile(
      "C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\s.default\\extensions.json",
      R"({"addons":[{"id":"other@example","type":"extension","active":true,"location":"app-profile",)"
      R"("path":"C:\\Users\\User\\other.xpi"}]})");
  app.platform.files.PutFile(xpi, "PK");
  app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, places)->WriteString("other@example", xpi);
  app.platform.registry.CreateKey(RegRoot::CurrentUser, places)->WriteString("other@example", xpi);
  TBrowserAddOns page(app.context);
  page.ListAddOns();
  for (size_t i = 0; i < page.AddOnList.size(); ++i)
    if (page.AddOnList[i].Id == "other@example") page.Selected = static_cast<int>(i);
  ASSERT_NE(page.Selected, -1);
  const auto named = [&](RegRoot root) {
    return app.platform.registry.OpenKey(root, places, RegAccess::Read)->ValueExists("other@example");
  };
  const auto snapshot = [&] {
    std::string text;
    for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
      text += WriteRegFile(ExportKeyTree(app.platform.registry, root, places), RegFileForm::Own);
    return text;
  };
  const std::string before = snapshot();
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_EQ(page.RemoveSelected(), admin);
  EXPECT_FALSE(named(RegRoot::CurrentUser));
  EXPECT_EQ(named(RegRoot::LocalMachine), !admin);
  EXPECT_FALSE(app.platform.files.Attributes(xpi));
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].What, admin ? "The install of add-on other@example, 2 values and 0 keys"
                                   : "The install of add-on other@example, 1 value and 0 keys");
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(app.platform.files.Attributes(xpi)) << "the file comes back from the quarantine, not the backup";
}

std::string RoleName(const ::testing::TestParamInfo<bool>& role) {
  return role.param ? "Administrator" : "StandardUser";
}
INSTANTIATE_TEST_SUITE_P(BothRoles, AddOnRemovalTest, ::testing::Bool(), RoleName);

}  // namespace
}  // namespace tw

namespace tw {
namespace {

constexpr char kSwitchProfile[] = "C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\s.default\\";
// As Firefox writes it: one line, members in its order, more than the
// switch; the same id as a theme, which is no add-on of the list.
constexpr char kExtensionsJson[] =
    R"({"schemaVersion":35,"addons":[{"id":"helper@example","syncGUID":"{1}","version":"1.5","type":"extension",)"
    R"("defaultLocale":{"name":"Page Helper","creator":null},"visible":true,"active":true,"userDisabled":false,)"
    R"("appDisabled":false,"installDate":1700000000000,"location":"app-profile","signedState":2,)"
    R"("userPermissions":{"permissions":["tabs"],"origins":[]}},)"
    R"({"id":"helper@example","type":"theme","active":true,"userDisabled":false},)"
    R"({"id":"other@example","type":"extension","active":true,"userDisabled":false,"location":"app-profile"}]})";

class AddOnSwitchTest : public ::testing::Test {
 protected:
  AddOnSwitchTest() {
    app.platform.shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming");
    app.platform.files.PutFile("C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\profiles.ini",
                               "[Profile0]\r\nName=main\r\nPath=Profiles/s.default\r\n");
    app.platform.files.PutFile(std::string(kSwitchProfile) + "extensions.json", kExtensionsJson);
    page.ListAddOns();
    Select("helper@example");
  }
  void Select(const std::string& id) {
    for (size_t i = 0; i < page.AddOnList.size(); ++i)
      if (page.AddOnList[i].Id == id) page.Selected = static_cast<int>(i);
  }
  std::string State() { return page.AddOnList[static_cast<size_t>(page.Selected)].State; }
  std::string File() { return app.platform.files.ReadBytes(std::string(kSwitchProfile) + "extensions.json", 1 << 20); }

  test::TTestApp app;
  TBrowserAddOns page{app.context};
};

// Firefox's switch: the one add-on's two members change and nothing else
// of the file, saved first; switching back gives the file Firefox wrote,
// and so does the backup's restore.
TEST_F(AddOnSwitchTest, FirefoxAddOnsSwitchInTheirProfileWithABackup) {
  ASSERT_EQ(page.AddOnList.size(), 2u);
  ASSERT_EQ(State(), "Enabled");
  ASSERT_TRUE(page.CanSwitchSelected());
  EXPECT_TRUE(page.SwitchSelected(false));
  EXPECT_EQ(State(), "Disabled");
  EXPECT_EQ(page.AddOnList[static_cast<size_t>(page.Selected)].Id, "helper@example");
  std::string disabled = kExtensionsJson;
  const size_t at = disabled.find(R"("active":true,"userDisabled":false)");
  disabled.replace(at, 34, R"("active":false,"userDisabled":true)");
  EXPECT_EQ(File(), disabled);
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);
  EXPECT_EQ(backups[0].Path, std::string(kSwitchProfile) + "extensions.json");

  EXPECT_TRUE(page.SwitchSelected(true));
  EXPECT_EQ(State(), "Enabled");
  EXPECT_EQ(File(), kExtensionsJson);
  page.SwitchSelected(false);
  app.context.Backups.Restore(app.context.Backups.List().back().Id);
  EXPECT_EQ(File(), kExtensionsJson);
}

// Nothing is changed while Firefox runs or when the file no longer reads,
// and the user is told which.
TEST_F(AddOnSwitchTest, AFirefoxSwitchThatCannotBeMadeChangesNothingAndSaysWhy) {
  const struct {
    const char* name;
    const char* file;  // written after the list was read; nullptr: as it was
    bool running;
    bool readOnly;
    const char* told;
  } cases[] = {
      {"running", nullptr, true, false, "Close Firefox first: firefox.exe is running."},
      {"damaged", "{\"addons\":[", false, false, "is damaged"},
      {"gone from the file", R"({"addons":[]})", false, false, "no longer lists it"},
      {"read-only", nullptr, false, true, "could not be written; it is as it was"},
  };
  const std::string path = std::string(kSwitchProfile) + "extensions.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.file ? c.file : kExtensionsJson;
    app.platform.files.PutFile(path, before);
    if (c.running) app.processes.AddProcess(77, "firefox.exe");
    if (c.readOnly) app.platform.files.SetAttributes(path, FileAttr::ReadOnly);
    EXPECT_FALSE(page.SwitchSelected(false));
    if (c.running) app.processes.End(77);
    if (c.readOnly) app.platform.files.SetAttributes(path, FileAttr::Normal);
    EXPECT_NE(app.prompter.boxes.back().text.find(c.told), std::string::npos) << app.prompter.boxes.back().text;
    EXPECT_EQ(File(), before);
    EXPECT_TRUE(app.context.Backups.List().empty());
  }
}

// The Chromium family signs the switch: its own extensions page opens at
// the add-on in the row's profile, and the settings stay as they are.
TEST_F(AddOnSwitchTest, AChromiumAddOnIsSwitchedOnTheBrowsersOwnPage) {
  const std::string prefs = std::string(kChrome) + "Profile 2\\Secure Preferences";
  const std::string text = std::string(R"({"extensions":{"settings":{")") + kStoreId +
                           R"(":{"location":1,"manifest":{"name":"Tab Tidy"}}}}})";
  app.platform.files.PutFile(std::string(kChrome) + "Local State",
                             R"({"profile":{"info_cache":{"Profile 2":{"name":"Work"}}}})");
  app.platform.files.PutFile(prefs, text);
  page.ListAddOns();
  Select(kStoreId);
  ASSERT_TRUE(page.CanSwitchSelected());
  // No program registered: the user is told where to go.
  EXPECT_FALSE(page.SwitchSelected(false));
  EXPECT_NE(app.prompter.boxes.back().text.find(std::string("chrome://extensions/?id=") + kStoreId),
            std::string::npos);

  const std::string program = "C:\\Chrome\\chrome.exe";
  app.platform.files.PutFile(program, "MZ");
  app.platform.registry.CreateKey(RegRoot::CurrentUser,
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe")
      ->WriteString("", program);
  app.prompter.Answer(PromptAnswer::No);
  EXPECT_FALSE(page.SwitchSelected(false));
  EXPECT_TRUE(app.platform.shell.runs.empty());
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.SwitchSelected(false));
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine,
            "\"" + program + "\" --profile-directory=\"Profile 2\" chrome://extensions/?id=" + kStoreId);
  EXPECT_EQ(app.platform.files.ReadBytes(prefs, 1 << 20), text);
  EXPECT_TRUE(app.context.Backups.List().empty());
}

}  // namespace
}  // namespace tw
