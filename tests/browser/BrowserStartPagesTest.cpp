// The Browser Start Pages list over profiles and policies written by the
// tests: where each browser's pages and search engine come from, the site
// table's verdict, damaged files, and each kind of repair.
#include "browser/BrowserStartPages.h"

#include <gtest/gtest.h>

#include "browser/BrowserAddOns.h"
#include "pagekit/BackgroundRead.h"
#include "tests/support/Lz4Writer.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kChromeData[] = "C:\\Users\\User\\AppData\\Local\\Google\\Chrome\\User Data\\";
constexpr char kEdgeData[] = "C:\\Users\\User\\AppData\\Local\\Microsoft\\Edge\\User Data\\";
constexpr char kBraveData[] = "C:\\Users\\User\\AppData\\Local\\BraveSoftware\\Brave-Browser\\User Data\\";
constexpr char kFirefoxData[] = "C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\";
constexpr char kFirefoxProfile[] = "C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\ab.default\\";
constexpr char kChromePolicy[] = "Software\\Policies\\Google\\Chrome";
constexpr char kEdgePolicy[] = "Software\\Policies\\Microsoft\\Edge";
constexpr char kOverrideId[] = "oooooooooooooooooooooooooooooooo";

using Rows = std::vector<std::vector<std::string>>;

class StartPagesFixture {
 protected:
  explicit StartPagesFixture(MemoryRegistry::User user = MemoryRegistry::User::Standard) : app(user) {
    app.platform.shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming");
    app.context.Signatures.SiteDb = {"ads.example=Ads Network", "=Empty"};
  }
  void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(app.platform.files.PutFile(path, text)); }
  void PutFirefoxProfile() {
    Put(std::string(kFirefoxData) + "profiles.ini",
        "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/ab.default\n");
  }
  void PutSearchJson(const std::string& json) {
    Put(std::string(kFirefoxProfile) + "search.json.mozlz4", test::MozLz4File(json));
  }
  Rows List() {
    page.ListSettings();
    return page.Text().Rows;
  }
  int RowIndex(const std::string& setting, const std::string& value) const {
    for (size_t i = 0; i < page.SettingList.size(); ++i)
      if (page.SettingList[i].Setting == setting && page.SettingList[i].Value == value) return static_cast<int>(i);
    return -1;
  }

  test::TTestApp app;
  TBrowserStartPages page{app.context};
};

class BrowserStartPagesTest : public StartPagesFixture, public ::testing::Test {};

TEST_F(BrowserStartPagesTest, NoBrowserIsOneNotice) {
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(page.Notice, kNoBrowserFound);
  // A browser whose profile holds no settings file has nothing to list.
  app.platform.files.CreateFolder(std::string(kChromeData) + "Default");
  EXPECT_TRUE(List().empty());
  EXPECT_EQ(page.Notice, "");
}

TEST_F(BrowserStartPagesTest, EachSourceOfEachBrowser) {
  // Chrome: the user's pages in Preferences, the search engine in Secure
  // Preferences, and machine policies (the start pages only count with
  // RestoreOnStartup 4).
  Put(std::string(kChromeData) + "Default\\Preferences",
      R"({"homepage":"http://www.ads.example/start","homepage_is_newtabpage":false,)"
      R"("session":{"restore_on_startup":4,"startup_urls":["https://news.example/","https://notads.example/"]}})");
  Put(std::string(kChromeData) + "Default\\Secure Preferences",
      R"({"default_search_provider_data":{"template_url_data":{"short_name":"Seek","url":"https://seek.example/?q={searchTerms}"}}})");
  Registry& admin = app.platform.registry.Administrator();
  OpenedKey chrome = admin.CreateKey(RegRoot::LocalMachine, kChromePolicy);
  chrome->WriteString("HomepageLocation", "https://corp.example/");
  // The same value seen through the other view is one row.
  admin.CreateKey(RegRoot::LocalMachine, kChromePolicy, RegView::Bits32)
      ->WriteString("HomepageLocation", "https://corp.example/");
  chrome->WriteString("NewTabPageLocation", "https://tab.ads.example/");
  chrome->WriteString("DefaultSearchProviderSearchURL", "https://find.example/?q={searchTerms}");
  chrome->WriteString("DefaultSearchProviderName", "Find");
  chrome->WriteInteger("RestoreOnStartup", 4);
  admin.CreateKey(RegRoot::LocalMachine, std::string(kChromePolicy) + "\\RestoreOnStartupURLs")
      ->WriteString("1", "https://intranet.example/");
  // Edge: the home page is the new-tab page (no row); a user policy whose
  // start pages do not count without RestoreOnStartup.
  Put(std::string(kEdgeData) + "Default\\Preferences",
      R"({"homepage":"https://edge.example/","homepage_is_newtabpage":true})");
  admin.CreateKey(RegRoot::CurrentUser, std::string(kEdgePolicy) + "\\RestoreOnStartupURLs")
      ->WriteString("1", "https://x.example/");
  // Brave: an enabled extension overrides the home page, the search engine
  // and the new tab; a disabled one changes nothing.
  Put(std::string(kBraveData) + "Default\\Preferences",
      std::string(R"({"extensions":{"settings":{")") + kOverrideId + R"(":{"location":1,"path":")" + kOverrideId +
          R"(\\1_0"},"dddddddddddddddddddddddddddddddd":{"location":1,"path":"d\\1_0","state":0}}}})");
  const std::string overrides =
      R"({"name":"Deal Start","version":"1","chrome_settings_overrides":{"homepage":"https://deals.ads.example/",)"
      R"("search_provider":{"name":"Deals","search_url":"https://deals.example/s?q={searchTerms}"}},)"
      R"("chrome_url_overrides":{"newtab":"tab.html"}})";
  Put(std::string(kBraveData) + "Default\\Extensions\\" + kOverrideId + "\\1_0\\manifest.json", overrides);
  Put(std::string(kBraveData) + "Default\\Extensions\\d\\1_0\\manifest.json", overrides);
  // Firefox: prefs.js with two home pages, user.js with one, its policies,
  // and the search settings with the default engine and one the user added.
  PutFirefoxProfile();
  Put(std::string(kFirefoxProfile) + "prefs.js",
      "// Mozilla User Preferences\n"
      "user_pref(\"browser.startup.homepage\", \"https://a.example/|https://b.ads.example/\");\n"
      "user_pref(\"browser.startup.page\", 1);\n");
  Put(std::string(kFirefoxProfile) + "user.js", "user_pref(\"browser.startup.homepage\", \"http://ads.example\");\n");
  PutSearchJson(
      R"({"version":6,"engines":[{"id":"google@search.mozilla.orgdefault","_name":"Google","_isAppProvided":true},)"
      R"({"id":"x1","_name":"Adsearch","_isAppProvided":false,"_urls":[{"type":"application/x-suggestions+json",)"
      R"("template":"https://s.example/"},{"template":"https://www.ads.example/q={searchTerms}"}]},)"
      R"({"id":"x2","_name":"Shop","_isAppProvided":false,"_extensionID":"shop@example",)"
      R"("_urls":[{"template":"https://shop.example/?q={searchTerms}"}]}],)"
      R"("metaData":{"defaultEngineId":"google@search.mozilla.orgdefault"}})");
  Put(std::string(kFirefoxProfile) + "extensions.json",
      R"({"addons":[{"id":"shop@example","type":"extension","location":"app-profile","defaultLocale":{"name":"Shop Helper"}}]})");
  admin.CreateKey(RegRoot::LocalMachine, "Software\\Policies\\Mozilla\\Firefox\\Homepage")
      ->WriteString("URL", "https://pol.example/");
  admin.CreateKey(RegRoot::CurrentUser, "Software\\Policies\\Mozilla\\Firefox\\SearchEngines")
      ->WriteString("Default", "Bing");

  const std::string listed = "Listed site: Ads Network";
  const Rows expected = {
      {"Google Chrome", "Default", "Home page", "http://www.ads.example/start", "Your settings", listed},
      {"Google Chrome", "Default", "Start page", "https://news.example/", "Your settings", ""},
      {"Google Chrome", "Default", "Start page", "https://notads.example/", "Your settings", ""},
      {"Google Chrome", "Default", "Search engine", "Seek (https://seek.example/?q={searchTerms})", "Your settings",
       ""},
      {"Google Chrome", "All profiles", "Home page", "https://corp.example/", "Policy", "Set by a policy"},
      {"Google Chrome", "All profiles", "New tab page", "https://tab.ads.example/", "Policy",
       listed + ", Set by a policy"},
      {"Google Chrome", "All profiles", "Search engine", "Find (https://find.example/?q={searchTerms})", "Policy",
       "Set by a policy"},
      {"Google Chrome", "All profiles", "Start page", "https://intranet.example/", "Policy", "Set by a policy"},
      {"Brave", "Default", "Home page", "https://deals.ads.example/", "Extension: Deal Start",
       listed + ", Set by an extension"},
      {"Brave", "Default", "Search engine", "Deals (https://deals.example/s?q={searchTerms})", "Extension: Deal Start",
       "Set by an extension"},
      {"Brave", "Default", "New tab page", std::string("chrome-extension://") + kOverrideId + "/tab.html",
       "Extension: Deal Start", "Set by an extension"},
      {"Firefox", "default", "Home page", "https://a.example/", "Your settings", ""},
      {"Firefox", "default", "Home page", "https://b.ads.example/", "Your settings", listed},
      {"Firefox", "default", "Home page", "http://ads.example", "Your settings", listed + ", Written in user.js"},
      {"Firefox", "default", "Search engine", "Google", "Your settings", ""},
      {"Firefox", "default", "Added search engine", "Adsearch (https://www.ads.example/q={searchTerms})",
       "Your settings", listed},
      {"Firefox", "default", "Added search engine", "Shop (https://shop.example/?q={searchTerms})",
       "Extension: Shop Helper", "Set by an extension"},
      {"Firefox", "All profiles", "Home page", "https://pol.example/", "Policy", "Set by a policy"},
      {"Firefox", "All profiles", "Search engine", "Bing", "Policy", "Set by a policy"},
  };
  EXPECT_EQ(List(), expected);
}

TEST_F(BrowserStartPagesTest, SearchEngineByNameAndSiteOnALabelBoundary) {
  // Older search settings name the default engine by its name.
  PutFirefoxProfile();
  PutSearchJson(R"({"engines":[{"_name":"Mine","_isAppProvided":false,"_urls":[{"template":"https://mine.example/"}]},)"
                R"({"_name":"Store","_isAppProvided":true}],"metaData":{"current":"Mine"}})");
  EXPECT_EQ(List(),
            (Rows{{"Firefox", "default", "Search engine", "Mine (https://mine.example/)", "Your settings", ""}}));

  const struct {
    const char* address;
    const char* site;
  } cases[] = {
      {"http://ads.example/", "Ads Network"}, {"https://user@WWW.Ads.Example:8080/x", "Ads Network"},
      {"http://badads.example/", ""},         {"http://ads.example.org/", ""},
      {"ads.example", "Ads Network"},         {"", ""},
  };
  for (const auto& test : cases)
    EXPECT_EQ(ListedSiteName(app.context.Signatures.SiteDb, test.address), test.site) << test.address;
}

TEST_F(BrowserStartPagesTest, DamagedFilesAreRowsThatSayWhy) {
  Put(std::string(kChromeData) + "Default\\Preferences", "{\"homepage\": ");
  PutFirefoxProfile();
  std::string damaged = test::MozLz4File(R"({"engines":[]})");
  damaged[12] = '\xF0';  // the block's first token: a length past the end
  Put(std::string(kFirefoxProfile) + "search.json.mozlz4", damaged);
  Put(std::string(kFirefoxProfile) + "prefs.js", "user_pref(\"browser.startup.homepage\", \"https://ok.example/\");\n");
  const Rows rows = List();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (Rows::value_type{"Google Chrome", "Default", "", "Preferences is damaged: it is no JSON file.",
                                       "Unreadable", ""}));
  EXPECT_EQ(rows[1][3], "https://ok.example/");
  EXPECT_EQ(rows[2][4], "Unreadable");
  EXPECT_TRUE(rows[2][3].starts_with("search.json.mozlz4: The compressed data is damaged")) << rows[2][3];
  page.Selected = 0;
  EXPECT_FALSE(page.CanRepairSelected());

  // Not even the size header is there.
  Put(std::string(kFirefoxProfile) + "search.json.mozlz4", "mozLz40");
  EXPECT_EQ(List()[2][3], "search.json.mozlz4: The file is no compressed settings file of Firefox.");
}

TEST_F(BrowserStartPagesTest, FirefoxLineLeavesItsFileOnlyWithFirefoxClosed) {
  PutFirefoxProfile();
  const std::string prefs = std::string(kFirefoxProfile) + "prefs.js";
  const std::string original =
      "user_pref(\"browser.startup.page\", 1);\nuser_pref(\"browser.startup.homepage\", \"https://ads.example/\");\n";
  Put(prefs, original);
  List();
  page.Selected = RowIndex("Home page", "https://ads.example/");
  ASSERT_GE(page.Selected, 0);
  app.processes.AddProcess(77, "C:\\Program Files\\Mozilla Firefox\\firefox.exe");
  EXPECT_FALSE(page.RepairSelected());
  EXPECT_NE(app.prompter.boxes.back().text.find("firefox.exe is running"), std::string::npos);
  app.processes.End(77);

  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.RepairSelected());
  EXPECT_EQ(app.platform.files.ReadLines(prefs), (std::vector<std::string>{"user_pref(\"browser.startup.page\", 1);"}));
  EXPECT_EQ(RowIndex("Home page", "https://ads.example/"), -1);
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(app.platform.files.ReadBytes(prefs, 1 << 20), original);
}

TEST_F(BrowserStartPagesTest, ChromiumSettingsAreResetByTheBrowser) {
  Put(std::string(kChromeData) + "Default\\Preferences", R"({"homepage":"https://ads.example/"})");
  List();
  page.Selected = 0;
  // No program registered: the user is told where to go.
  EXPECT_FALSE(page.RepairSelected());
  EXPECT_NE(app.prompter.boxes.back().text.find("chrome://settings/resetProfileSettings"), std::string::npos);

  const std::string program = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
  Put(program, "MZ");
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe")
      ->WriteString("", program);
  app.prompter.Answer(PromptAnswer::No);
  EXPECT_FALSE(page.RepairSelected());
  EXPECT_TRUE(app.platform.shell.runs.empty());
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.RepairSelected());
  ASSERT_EQ(app.platform.shell.runs.size(), 1u);
  EXPECT_EQ(app.platform.shell.runs[0].commandLine, "\"" + program + "\" chrome://settings/resetProfileSettings");
  EXPECT_FALSE(app.platform.shell.runs[0].askedForElevation);
  // The guarded file itself is left as it was.
  EXPECT_EQ(app.platform.files.ReadBytes(std::string(kChromeData) + "Default\\Preferences", 1 << 20),
            R"({"homepage":"https://ads.example/"})");
}

// Each browser opens its own reset page (Firefox its search settings), as
// its program's App Paths entry names it; Opera's profile is its data folder.
TEST_F(BrowserStartPagesTest, EachBrowserOpensItsOwnResetPage) {
  const struct {
    const char* settings;  // the file that holds the setting
    const char* contents;
    const char* program;
    const char* address;
  } cases[] = {
      {"C:\\Users\\User\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Preferences",
       R"({"homepage":"https://e.example/"})", "msedge.exe", "edge://settings/resetProfileSettings"},
      {"C:\\Users\\User\\AppData\\Local\\BraveSoftware\\Brave-Browser\\User Data\\Default\\Preferences",
       R"({"homepage":"https://b.example/"})", "brave.exe", "brave://settings/reset"},
      {"C:\\Users\\User\\AppData\\Roaming\\Opera Software\\Opera Stable\\Preferences",
       R"({"homepage":"https://o.example/"})", "opera.exe", "opera://settings/resetProfileSettings"},
      {"C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\ab.default\\search.json.mozlz4", nullptr,
       "firefox.exe", "about:preferences#search"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.program);
    test::TTestApp each;
    each.platform.shell.SetSpecialFolder(Csidl::AppData, "C:\\Users\\User\\AppData\\Roaming");
    if (test.contents) {
      ASSERT_TRUE(each.platform.files.PutFile(test.settings, test.contents));
    } else {
      ASSERT_TRUE(each.platform.files.PutFile(std::string(kFirefoxData) + "profiles.ini",
                                              "[Profile0]\nPath=Profiles/ab.default\n"));
      ASSERT_TRUE(each.platform.files.PutFile(
          test.settings,
          test::MozLz4File(R"({"engines":[{"id":"x","_name":"X"}],"metaData":{"defaultEngineId":"x"}})")));
    }
    const std::string program = std::string("C:\\Programs\\") + test.program;
    ASSERT_TRUE(each.platform.files.PutFile(program, "MZ"));
    each.platform.registry.Administrator()
        .CreateKey(RegRoot::CurrentUser,
                   std::string("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + test.program)
        ->WriteString("", "\"" + program + "\"");
    TBrowserStartPages pages(each.context);
    pages.ListSettings();
    ASSERT_EQ(pages.SettingList.size(), 1u);
    pages.Selected = 0;
    each.prompter.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(pages.RepairSelected());
    ASSERT_EQ(each.platform.shell.runs.size(), 1u);
    EXPECT_EQ(each.platform.shell.runs[0].commandLine, "\"" + program + "\" " + test.address);
  }
}

TEST_F(BrowserStartPagesTest, AnExtensionsPageIsRepairedByRemovingTheExtension) {
  Put(std::string(kChromeData) + "Default\\Preferences", std::string(R"({"extensions":{"settings":{")") + kOverrideId +
                                                             R"(":{"location":1,"path":")" + kOverrideId +
                                                             R"(\\1_0"}}}})");
  Put(std::string(kChromeData) + "Default\\Extensions\\" + kOverrideId + "\\1_0\\manifest.json",
      R"({"name":"Deal Start","chrome_settings_overrides":{"homepage":"https://deals.example/"}})");
  List();
  page.Selected = RowIndex("Home page", "https://deals.example/");
  ASSERT_GE(page.Selected, 0);
  // The add-ons page's question, then its report; a standard user's block
  // goes into the user's policies, an administrator's to change.
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(page.RepairSelected());
  EXPECT_EQ(app.context.Elevation.Refusals(), 1);

  TAppContext admin = test::AdminContext(app);
  admin.Signatures.SiteDb = app.context.Signatures.SiteDb;
  TBrowserStartPages adminPage(admin);
  adminPage.ListSettings();
  adminPage.Selected = 0;
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(adminPage.RepairSelected());
  const OpenedKey blocked = app.platform.registry.OpenKey(
      RegRoot::CurrentUser, "Software\\Policies\\Google\\Chrome\\ExtensionInstallBlocklist", RegAccess::Read);
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->ReadString("1"), kOverrideId);
}

// A page a Firefox extension set is the extension's row, named as the
// add-ons list names it, in place of the preference Firefox wrote for it;
// its repair removes the extension. An extension since disabled sets
// nothing; a damaged settings file is a row that says so.
TEST_F(BrowserStartPagesTest, AFirefoxExtensionsHomePageIsItsRowAndGoesWithIt) {
  PutFirefoxProfile();
  const std::string xpi = std::string(kFirefoxProfile) + "extensions\\deals@example.xpi";
  Put(xpi, "PK");
  Put(std::string(kFirefoxProfile) + "extensions.json",
      R"({"addons":[{"id":"deals@example","type":"extension","location":"app-profile","active":true,)"
      R"("defaultLocale":{"name":"Deal Start"},"path":"C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox\\)"
      R"(Profiles\\ab.default\\extensions\\deals@example.xpi"}]})");
  Put(std::string(kFirefoxProfile) + "prefs.js",
      "user_pref(\"browser.startup.homepage\", \"https://deals.example/|https://mine.example/\");\n");
  Put(std::string(kFirefoxProfile) + "extension-settings.json",
      R"({"version":2,"prefs":{"homepage_override":{"initialValue":{},"precedenceList":[)"
      R"({"id":"old@example","value":"https://old.example/","enabled":false},)"
      R"({"id":"deals@example","value":"https://deals.example/","enabled":true}]}},)"
      R"("url_overrides":{"newTabURL":{"precedenceList":[{"id":"tab@example","value":"moz-extension://t/tab.html"}]}}})");
  EXPECT_EQ(List(), (Rows{
                        {"Firefox", "default", "Home page", "https://deals.example/", "Extension: Deal Start",
                         "Set by an extension"},
                        {"Firefox", "default", "New tab page", "moz-extension://t/tab.html", "Extension: tab@example",
                         "Set by an extension"},
                        {"Firefox", "default", "Home page", "https://mine.example/", "Your settings", ""},
                    }));
  page.Selected = 0;
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page.RepairSelected());
  EXPECT_FALSE(app.platform.files.FileSize(xpi));
  EXPECT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);

  Put(std::string(kFirefoxProfile) + "extension-settings.json", "{\"prefs\":");
  const Rows rows = List();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (Rows::value_type{"Firefox", "default", "",
                                       "extension-settings.json is damaged: it is no JSON file.", "Unreadable", ""}));
}

// A policy's page removed in both roles: an administrator's run deletes
// the value (saved first, restored by its backup); a standard user may not
// change the user's policy key and is told, with nothing counted as done.
class StartPolicyRepairTest : public StartPagesFixture, public ::testing::TestWithParam<bool> {
 protected:
  StartPolicyRepairTest()
      : StartPagesFixture(GetParam() ? MemoryRegistry::User::Administrator : MemoryRegistry::User::Standard) {}
  bool PolicyThere() {
    return app.platform.registry.OpenKey(RegRoot::CurrentUser, kChromePolicy, RegAccess::Read)
        ->ValueExists("HomepageLocation");
  }
};

TEST_P(StartPolicyRepairTest, RemovesThePolicyValue) {
  const bool admin = GetParam();
  app.platform.files.CreateFolder(std::string(kChromeData) + "Default");
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::CurrentUser, kChromePolicy)
      ->WriteString("HomepageLocation", "https://ads.example/");
  ASSERT_EQ(List(), (Rows{{"Google Chrome", "All profiles", "Home page", "https://ads.example/", "Policy",
                           "Listed site: Ads Network, Set by a policy"}}));
  page.Selected = 0;
  app.processes.AddProcess(5, "chrome.exe");
  EXPECT_FALSE(page.RepairSelected());
  EXPECT_TRUE(PolicyThere());
  app.processes.End(5);

  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_EQ(page.RepairSelected(), admin);
  EXPECT_EQ(PolicyThere(), !admin);
  EXPECT_EQ(app.context.Elevation.Refusals(), admin ? 0 : 1);
  EXPECT_EQ(page.SettingList.size(), admin ? 0u : 1u);
  if (admin) {
    const std::vector<TBackupEntry> backups = app.context.Backups.List();
    ASSERT_EQ(backups.size(), 1u);
    app.context.Backups.Restore(backups[0].Id);
    EXPECT_TRUE(PolicyThere());
  }
}

std::string StartRoleName(const ::testing::TestParamInfo<bool>& role) {
  return role.param ? "Administrator" : "StandardUser";
}
INSTANTIATE_TEST_SUITE_P(BothRoles, StartPolicyRepairTest, ::testing::Bool(), StartRoleName);

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// What the pages' worker reads is what the list reads in place, for both
// lists, over profiles of both families (one unreadable) and a policy.
TEST_F(BrowserStartPagesTest, TheWorkersReadEqualsTheReadInPlace) {
  Put(std::string(kChromeData) + "Local State",
      R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Gone":{"name":"Old"}}}})");
  Put(std::string(kChromeData) + "Default\\Preferences",
      std::string(R"({"homepage":"https://ads.example/","extensions":{"settings":{")") + kOverrideId +
          R"(":{"location":1,"manifest":{"name":"Deal Start","permissions":["<all_urls>"]}}}}})");
  Put(std::string(kChromeData) + "Gone\\Preferences", "{");
  PutFirefoxProfile();
  Put(std::string(kFirefoxProfile) + "extensions.json",
      R"({"addons":[{"id":"a@example","type":"extension","location":"app-profile"}]})");
  Put(std::string(kFirefoxProfile) + "prefs.js", "user_pref(\"browser.startup.homepage\", \"https://a.example/\");\n");
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::LocalMachine, kChromePolicy)
      ->WriteString("HomepageLocation", "https://policy.example/");

  TBackgroundRead<TBrowserAddOns::TListing> addOnsRead;
  TBackgroundRead<TBrowserStartPages::TListing> startRead;
  addOnsRead.Start([&] { return TBrowserAddOns::ReadListing(app.context); });
  startRead.Start([&] { return TBrowserStartPages::ReadListing(app.context); });
  TBrowserAddOns addOns(app.context), addOnsInPlace(app.context);
  addOns.Take(addOnsRead.Wait().value());
  addOnsInPlace.ListAddOns();
  EXPECT_EQ(addOns.Text().Rows, addOnsInPlace.Text().Rows);
  EXPECT_EQ(addOns.AddOnList.size(), 3u);
  EXPECT_EQ(addOns.Notice, addOnsInPlace.Notice);
  page.Take(startRead.Wait().value());
  const Rows fromWorker = page.Text().Rows;
  EXPECT_EQ(fromWorker, List());
  EXPECT_EQ(fromWorker.size(), 4u);
}

}  // namespace
}  // namespace tw
