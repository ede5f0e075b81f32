// The Browser Add-ons page on a real window over the real files and registry
// (under Wine), with browser profiles this test writes by hand: first none,
// then a Chromium-family profile with a store extension named through its
// locale and one forced by a policy, and a Firefox profile.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "browser/BrowserAddOnsPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

constexpr char kPolicy[] = "Software\\Policies\\Google\\Chrome\\ExtensionInstallForcelist";
constexpr char kStoreId[] = "abcdefghijklmnopabcdefghijklmnop";
constexpr char kForcedId[] = "ponmlkjihgfedcbaponmlkjihgfedcba";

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
    Write(firefox + "Profiles\\t.default\\extensions.json",
          R"({"addons":[{"id":"helper@example","type":"extension","version":"1.5","active":false,)"
          R"("location":"app-profile","defaultLocale":{"name":"Page Helper"}}]})");
  }
};

TEST_F(BrowserAddOnsPageTest, ListsEveryProfilesExtensionsOrSaysNoBrowserWasFound) {
  auto page = PlacePage<TBrowserAddOnsPage>(kBrowserAddOnsPage);
  page->Enter();
  EXPECT_EQ(test::ListRows(page->List()),
            (std::vector<std::vector<std::string>>{{kNoBrowserFound, "", "", "", "", "", "", "", ""}}));
  EXPECT_TRUE(page->Text().Rows.empty());

  WriteProfiles();
  page->Refresh();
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

}  // namespace
}  // namespace tw
