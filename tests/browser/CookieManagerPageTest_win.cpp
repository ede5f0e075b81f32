// The Cookie Manager page on a real window over the real browser cache (under
// Wine): a persistent cookie set through WinINet is listed and deleted from
// the cache.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include "browser/CookieManagerPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

using test::ListRows;

class CookieManagerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InternetSetCookieA("http://cookies.tidewall.example/", "visit",
                                   "42; expires=Sat, 01-Jan-2050 00:00:00 GMT"));
    // A cookie entry with both times set (Wine's own cookies carry neither).
    char local[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryA(kTimed, 0, "txt", local, 0));
    CloseHandle(CreateFileA(local, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    SYSTEMTIME modified{2024, 3, 2, 5, 10, 20, 31, 0}, expires{2050, 1, 6, 1, 0, 0, 0, 0};
    FILETIME modifiedTime{}, expireTime{};
    SystemTimeToFileTime(&modified, &modifiedTime);
    SystemTimeToFileTime(&expires, &expireTime);
    ASSERT_TRUE(CommitUrlCacheEntryA(kTimed, local, expireTime, modifiedTime, COOKIE_CACHE_ENTRY, nullptr, 0,
                                     nullptr, nullptr));
    page = PlacePage<TCookieManagerPage>(kCookiePage);
  }
  static constexpr const char* kTimed = "Cookie:tester@timed.tidewall.example/";
  // The list's row of a planted cookie; empty when absent.
  std::vector<std::string> PlantedRow(const std::string& site = "cookies.tidewall.example") {
    for (const auto& row : ListRows(page->List()))
      if (row[0] == site) return row;
    return {};
  }

  std::unique_ptr<TCookieManagerPage> page;
};

TEST_F(CookieManagerPageTest, ListsAndDeletesAPersistentCookie) {
  page->Enter();
  const std::vector<std::string> row = PlantedRow();
  ASSERT_FALSE(row.empty());
  EXPECT_NE(row[4].find("@cookies.tidewall.example/"), std::string::npos) << row[4];
  const std::vector<std::string> timed = PlantedRow("timed.tidewall.example");
  ASSERT_FALSE(timed.empty());
  EXPECT_NE(timed[2].find("2024"), std::string::npos) << timed[2];
  EXPECT_NE(timed[3].find("2050"), std::string::npos) << timed[3];

  const auto& cookies = page->Model().CookieList;
  for (size_t i = 0; i < cookies.size(); ++i)
    if (cookies[i].Address.find("tidewall.example") != std::string::npos) test::CheckListRow(page->List(), static_cast<int>(i), true);
  ASSERT_EQ(test::MenuItems(page->Menu())[2], "Delete Items");
  page->RunCommand(static_cast<int>(GetMenuItemID(page->Menu(), 2)));
  // Gone from the cache (the list is rebuilt from it).
  EXPECT_TRUE(PlantedRow().empty());
  EXPECT_TRUE(PlantedRow("timed.tidewall.example").empty());
}

}  // namespace
}  // namespace tw
