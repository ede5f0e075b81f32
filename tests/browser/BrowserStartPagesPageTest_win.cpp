// The Browser Start Pages page on a real window over the real files and
// registry (under Wine), with profiles this test writes by hand: a Chromium
// profile with a home page and start pages, a user policy, and a Firefox
// profile with prefs.js, user.js and search settings compressed by the
// test's own LZ4 writer. Repair takes a Firefox line out of its real file.
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "browser/BrowserStartPagesPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/Lz4Writer.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

std::string StartFolder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::string(path) + "\\";
}

void WriteStartFile(const std::string& path, const std::string& text) {
  SHCreateDirectoryExA(nullptr, path.substr(0, path.rfind('\\')).c_str(), nullptr);
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadStartFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class BrowserStartPagesPageTest : public test::RealAppTest {
 protected:
  void TearDown() override {
    for (const std::string& folder :
         {StartFolder(CSIDL_LOCAL_APPDATA) + "Microsoft\\Edge", StartFolder(CSIDL_APPDATA) + "Mozilla"}) {
      std::string from = folder + std::string(1, '\0');
      SHFILEOPSTRUCTA operation{};
      operation.wFunc = FO_DELETE;
      operation.pFrom = from.c_str();
      operation.fFlags = FOF_NO_UI;
      SHFileOperationA(&operation);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Policies\\Microsoft\\Edge");
  }

  std::string firefoxProfile = StartFolder(CSIDL_APPDATA) + "Mozilla\\Firefox\\Profiles\\t.default\\";

  void WriteProfiles() {
    const std::string edge = StartFolder(CSIDL_LOCAL_APPDATA) + "Microsoft\\Edge\\User Data\\";
    WriteStartFile(edge + "Default\\Preferences",
                   R"({"homepage":"https://www.ads.example/home","session":{"restore_on_startup":4,)"
                   R"("startup_urls":["https://news.example/"]}})");
    test::SetRegString(HKEY_CURRENT_USER, "Software\\Policies\\Microsoft\\Edge", "NewTabPageLocation",
                       "https://tab.example/");
    WriteStartFile(StartFolder(CSIDL_APPDATA) + "Mozilla\\Firefox\\profiles.ini",
                   "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/t.default\r\n");
    WriteStartFile(firefoxProfile + "prefs.js",
                   "// Mozilla User Preferences\r\nuser_pref(\"browser.startup.homepage\", "
                   "\"https://a.example/|https://b.example/\");\r\n");
    WriteStartFile(firefoxProfile + "user.js",
                   "user_pref(\"browser.startup.homepage\", \"https://ads.example/\");\r\n");
    WriteStartFile(
        firefoxProfile + "search.json.mozlz4",
        test::MozLz4File(R"({"engines":[{"id":"e1","_name":"Store Search","_isAppProvided":true},)"
                         R"({"id":"e2","_name":"Deal Search","_isAppProvided":false,"_urls":[{"template":)"
                         R"("https://deals.example/?q={searchTerms}"}]}],"metaData":{"defaultEngineId":"e2"}})"));
  }
};

TEST_F(BrowserStartPagesPageTest, ListsEveryProfilesPagesAndRepairsAFirefoxLine) {
  context.Signatures.SiteDb = {"ads.example=Ads Network"};
  auto page = PlacePage<TBrowserStartPagesPage>(kBrowserStartPage);
  page->Enter();
  // The text waits for the worker, and the list shows what it read.
  EXPECT_TRUE(page->Text().Rows.empty());
  EXPECT_EQ(test::ListRows(page->List()),
            (std::vector<std::vector<std::string>>{{kNoBrowserFound, "", "", "", "", ""}}));

  WriteProfiles();
  page->Refresh();
  EXPECT_FALSE(test::ToolButtonEnabled(page->ToolBar(), 0));
  const auto text = page->Text().Rows;
  const auto rows = test::ListRows(page->List());
  EXPECT_EQ(rows, text);
  EXPECT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 0));
  EXPECT_EQ(rows,
            (std::vector<std::vector<std::string>>{
                {"Microsoft Edge", "Default", "Home page", "https://www.ads.example/home", "Your settings",
                 "Listed site: Ads Network"},
                {"Microsoft Edge", "Default", "Start page", "https://news.example/", "Your settings", ""},
                {"Microsoft Edge", "All profiles", "New tab page", "https://tab.example/", "Policy", "Set by a policy"},
                {"Firefox", "default", "Home page", "https://a.example/", "Your settings", ""},
                {"Firefox", "default", "Home page", "https://b.example/", "Your settings", ""},
                {"Firefox", "default", "Home page", "https://ads.example/", "Your settings",
                 "Listed site: Ads Network, Written in user.js"},
                {"Firefox", "default", "Search engine", "Deal Search (https://deals.example/?q={searchTerms})",
                 "Your settings", ""},
            }));

  // The user.js line goes; the file is replaced whole, its copy in Bak\.
  page->Model().Selected = 5;
  prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(page->Model().RepairSelected());
  EXPECT_EQ(ReadStartFile(firefoxProfile + "user.js"), "");
  EXPECT_EQ(page->Model().SettingList.size(), 6u);
  const std::vector<TBackupEntry> backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Path, firefoxProfile + "user.js");
  context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(ReadStartFile(firefoxProfile + "user.js"),
            "user_pref(\"browser.startup.homepage\", \"https://ads.example/\");\r\n");
}

}  // namespace
}  // namespace tw
