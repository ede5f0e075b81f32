// The Browser Add-ons page on a real window over the real files and registry
// (under Wine), with browser profiles this test writes by hand: first none,
// then a Chromium-family profile with a store extension named through its
// locale and one forced by a policy, and a Firefox profile. The rows come
// from the page's worker; a Firefox add-on is switched off and on in its
// real file; a removal's block is undone by TidewallCmd's restore.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "browser/BrowserAddOnsPage_win.h"
#include "pagekit/Navigation.h"
#include "routines/ShellRoutines.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

constexpr char kPolicy[] = "Software\\Policies\\Google\\Chrome\\ExtensionInstallForcelist";
constexpr char kStoreId[] = "abcdefghijklmnopabcdefghijklmnop";
constexpr char kForcedId[] = "ponmlkjihgfedcbaponmlkjihgfedcba";
constexpr char kBlocklist[] = "Software\\Policies\\Google\\Chrome\\ExtensionInstallBlocklist";
constexpr char kFirefoxList[] =
    R"({"schemaVersion":35,"addons":[{"id":"helper@example","type":"extension","version":"1.5","active":false,)"
    R"("userDisabled":true,"location":"app-profile","defaultLocale":{"name":"Page Helper"}}]})";

std::string Folder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::string(path) + "\\";
}

void Write(const std::string& path, const std::string& text) {
  SHCreateDirectoryExA(nullptr, path.substr(0, path.rfind('\\')).c_str(), nullptr);
  std::ofstream(path, std::ios::binary) << text;
}

class BrowserAddOnsPageTest : public test::RealAppTest {
 protected:
  void TearDown() override {
    for (const std::string& folder : {Folder(CSIDL_LOCAL_APPDATA) + "Google", Folder(CSIDL_APPDATA) + "Mozilla"}) {
      std::string from = folder + std::string(1, '\0');
      SHFILEOPSTRUCTA operation{};
      operation.wFunc = FO_DELETE;
      operation.pFrom = from.c_str();
      operation.fFlags = FOF_NO_UI;
      SHFileOperationA(&operation);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Policies\\Google");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Policies\\Google");
  }

  std::string FirefoxList() {
    std::ostringstream text;
    text << std::ifstream(Folder(CSIDL_APPDATA) + "Mozilla\\Firefox\\Profiles\\t.default\\extensions.json",
                          std::ios::binary)
                .rdbuf();
    return text.str();
  }

  // The page filled by its worker, its rows shown by the worker's message.
  std::unique_ptr<TBrowserAddOnsPage> FilledPage() {
    WriteProfiles();
    auto page = PlacePage<TBrowserAddOnsPage>(kBrowserAddOnsPage);
    page->Refresh();
    EXPECT_TRUE(test::PumpUntil([&] { return !page->Reading() && test::ListRows(page->List()).size() == 3; }, 20000));
    return page;
  }

  void WriteProfiles() {
    const std::string chrome = Folder(CSIDL_LOCAL_APPDATA) + "Google\\Chrome\\User Data\\";
    Write(chrome + "Local State", R"({"profile":{"info_cache":{"Default":{"name":"Person 1"}}}})");
    Write(chrome + "Default\\Secure Preferences",
          std::string(R"({"extensions":{"settings":{")") + kStoreId + R"(":{"location":1,"path":")" + kStoreId +
              R"(\\2.0_0"},")" + kForcedId + R"(":{"location":1,"manifest":{"name":"Coupon Helper","version":"9",)"
              R"("permissions":["<all_urls>","nativeMessaging"]}}}}})");
    const std::string extension = chrome + "Default\\Extensions\\" + kStoreId + "\\2.0_0\\";
    Write(extension + "manifest.json", R"({"name":"__MSG_name__","version":"2.0","default_locale":"de"})");
    Write(extension + "_locales\\de\\messages.json", R"({"name":{"message":"Lesezeichen"}})");
    test::SetRegString(HKEY_CURRENT_USER, kPolicy, "1", std::string(kForcedId) + ";https://update.example/crx");
    const std::string firefox = Folder(CSIDL_APPDATA) + "Mozilla\\Firefox\\";
    Write(firefox + "profiles.ini", "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/t.default\r\n");
    Write(firefox + "Profiles\\t.default\\extensions.json", kFirefoxList);
  }
};

TEST_F(BrowserAddOnsPageTest, ListsEveryProfilesExtensionsOrSaysNoBrowserWasFound) {
  auto page = PlacePage<TBrowserAddOnsPage>(kBrowserAddOnsPage);
  page->Enter();
  // The text waits for the worker, and the list shows what it read.
  EXPECT_TRUE(page->Text().Rows.empty());
  EXPECT_EQ(test::ListRows(page->List()),
            (std::vector<std::vector<std::string>>{{kNoBrowserFound, "", "", "", "", "", "", "", ""}}));

  WriteProfiles();
  page->Refresh();
  // Until the worker's message: the list says it reads, and Refresh waits.
  EXPECT_EQ(test::ListRows(page->List()),
            (std::vector<std::vector<std::string>>{{kReadingProfiles, "", "", "", "", "", "", "", ""}}));
  EXPECT_FALSE(test::ToolButtonEnabled(page->ToolBar(), 0));
  // A refill asked for meanwhile (as another page asks) comes after it.
  page->Refresh();
  ASSERT_TRUE(test::PumpUntil([&] { return !page->Reading() && test::ListRows(page->List()).size() == 3; }, 20000));
  EXPECT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 0));
  EXPECT_EQ(frame.hints.back(), "Done");
  const auto rows = test::ListRows(page->List());
  EXPECT_EQ(rows, page->Text().Rows);
  std::vector<std::vector<std::string>> shown;
  for (const auto& row : rows) shown.push_back({row[0], row[1], row[2], row[5], row[6], row[8]});
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"Firefox", "default", "Page Helper", "Disabled", "Store", ""},
                       {"Google Chrome", "Person 1", "Coupon Helper", "Enabled", "Policy",
                        "Policy forced, Broad permissions"},
                       {"Google Chrome", "Person 1", "Lesezeichen", "Enabled", "Store", ""},
                   }));
}

// Firefox's add-on switched on and off from the tool bar in its real file,
// saved in Bak\ first; switched back, the file is as Firefox wrote it.
TEST_F(BrowserAddOnsPageTest, AFirefoxAddOnIsSwitchedInItsProfile) {
  auto page = FilledPage();
  const int row = test::RowWith(page->List(), 3, "helper@example");
  ASSERT_NE(row, -1);
  test::SelectListRow(page->List(), row);
  ASSERT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 2));  // "Enable/Disable"
  test::PressToolButton(page->ToolBar(), 2);
  const int enabled = test::RowWith(page->List(), 3, "helper@example");
  EXPECT_EQ(test::ListText(page->List(), enabled, 5), "Enabled");
  EXPECT_NE(FirefoxList().find(R"("active":true,"userDisabled":false)"), std::string::npos) << FirefoxList();
  const std::vector<TBackupEntry> backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);

  test::SelectListRow(page->List(), enabled);
  test::PressToolButton(page->ToolBar(), 2);
  EXPECT_EQ(test::ListText(page->List(), test::RowWith(page->List(), 3, "helper@example"), 5), "Disabled");
  EXPECT_EQ(FirefoxList(), kFirefoxList);
  context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(FirefoxList(), kFirefoxList);
}

// The policy-forced extension removed: the force list's value goes and the
// block list names it, both saved as one backup; one restore of it by
// TidewallCmd brings the policy back and leaves no block-list value anywhere.
TEST_F(BrowserAddOnsPageTest, ARemovalIsUndoneWholeByTheConsolesRestore) {
  auto page = FilledPage();
  const int row = test::RowWith(page->List(), 3, kForcedId);
  ASSERT_NE(row, -1);
  test::SelectListRow(page->List(), row);
  prompter.Answer(PromptAnswer::Yes);
  test::PressToolButton(page->ToolBar(), 1);  // "Remove Item"
  const auto blocked = [] {
    size_t values = 0;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(root, kBlocklist, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
      DWORD count = 0;
      RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                       nullptr);
      values += count;
      RegCloseKey(key);
    }
    return values;
  };
  EXPECT_EQ(blocked(), 1u);
  const std::vector<TBackupEntry> backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);  // the force list's value and the block list's entry, together

  const std::string console = app + "TidewallCmd.exe";
  ASSERT_TRUE(CopyFileA((test::ProgramFolder() + "TidewallCmd.exe").c_str(), console.c_str(), FALSE));
  EXPECT_EQ(RunAndWait(context.platform.shell, BuildCommandLine(console, {"backups", "restore", backups[0].Id}),
                       ShowMode::Hide),
            0);
  EXPECT_EQ(blocked(), 0u);
  HKEY forced = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPolicy, 0, KEY_READ, &forced), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(forced, "1", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(forced);
}

}  // namespace
}  // namespace tw
