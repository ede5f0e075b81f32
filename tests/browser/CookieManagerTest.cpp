#include "browser/CookieManager.h"

#include <gtest/gtest.h>

#include "common/DateTimeText.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

// 2024-03-05 10:20:31 UTC as a file time.
constexpr uint64_t kMarch2024 = 133541076310000000ull;

UrlCacheEntry Cookie(std::string address, uint32_t hits = 0, uint64_t modified = 0, uint64_t expires = 0) {
  UrlCacheEntry entry;
  entry.sourceUrl = std::move(address);
  entry.entryType = kCookieCacheEntry | 1;
  entry.hitRate = hits;
  entry.lastModifiedTime = modified;
  entry.expireTime = expires;
  return entry;
}

TEST(CookieRows, AddressHitsAndTimes) {
  const TCookieRow row = TCookieManager::RowOf(Cookie("Cookie:tester@ads.example/", 7, kMarch2024, 0));
  EXPECT_EQ(row.Address, "ads.example");
  EXPECT_EQ(row.Hits, "7");
  EXPECT_EQ(row.Expires, "01/01/80 12:00:00 AM");
  EXPECT_EQ(row.FullAddress, "Cookie:tester@ads.example/");

  struct Case {
    const char* address;
    const char* site;
  } cases[] = {
      {"Cookie:no-at-sign/", "Cookie:no-at-sign"},        // without "@": the whole address
      {"Cookie:a@b@site.example//", "b@site.example/"},   // after the first "@", one "/" less
      {"Cookie:tester@site.example/path", "site.example/path"},
  };
  for (const Case& c : cases) EXPECT_EQ(TCookieManager::RowOf(Cookie(c.address)).Address, c.site) << c.address;
  EXPECT_EQ(TCookieManager::RowOf(Cookie("Cookie:x@" + std::string(400, 'a'))).Address.size(), 260u);
}

TEST(CookieRows, TimesToTwoSecondsAndPast2107) {
  const std::optional<LocalTime> local = LocalTimeOfFileTime(kMarch2024);
  ASSERT_TRUE(local);
  LocalTime even = *local;
  even.Second &= ~1;
  EXPECT_EQ(TCookieManager::CacheTimeText(kMarch2024), DateTimeText(even));
  // Before 1980 or zero: the fixed text.
  EXPECT_EQ(TCookieManager::CacheTimeText(0), kNoCacheTime);
  EXPECT_EQ(TCookieManager::CacheTimeText(116444736000000000ull), kNoCacheTime);  // 1970
  // 2200-01-01 is past what the cache's two-second format holds, and still a date.
  const uint64_t year2200 = 189025920000000000ull;
  const std::optional<LocalTime> far = LocalTimeOfFileTime(year2200);
  ASSERT_TRUE(far);
  EXPECT_GE(far->Year, 2199);
  EXPECT_NE(TCookieManager::CacheTimeText(year2200), kNoCacheTime);
}

// "Open Directory" opens the cookie folder only when it is one: a Shell
// Folders value naming a program shows that program in its folder.
TEST(CookieManager, OpenDirectoryShowsOnlyAFolder) {
  test::TTestApp app;
  ASSERT_TRUE(app.platform.files.PutFile("C:\\Users\\me\\Cookies\\spy.exe", "MZ"));
  TCookieManager manager(app.context);
  const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  for (const char* value : {"C:\\Users\\me\\Cookies", "C:\\Users\\me\\Cookies\\spy.exe", ""}) {
    app.platform.registry.CreateKey(RegRoot::CurrentUser, shellFolders)->WriteString("Cookies", value);
    manager.OpenFolder();
  }
  EXPECT_EQ(app.platform.shell.explored, (std::vector<std::pair<std::string, std::string>>{
                                             {"C:\\Users\\me\\Cookies", ""},
                                             {"C:\\Users\\me\\Cookies", "C:\\Users\\me\\Cookies\\spy.exe"}}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
}

TEST(CookieManager, ListsOnlyCookiesAndDeletesTheTickedOnes) {
  test::TTestApp app;
  app.urlCache.Add(Cookie("Cookie:tester@ads.example/", 3));
  app.urlCache.Add("http://ads.example/page.htm", "C:\\cache\\page.htm");  // content: not listed
  UrlCacheEntry typed = Cookie("Cookie:tester@untyped.example/");
  typed.entryType = 1;  // in the cookie walk but without the cookie bit
  app.urlCache.Add(typed);
  app.urlCache.Add(Cookie("Cookie:tester@stays.example/"));
  TCookieManager manager(app.context);
  EXPECT_FALSE(manager.ListWideItemsEnabled());

  manager.ListCookies();
  ASSERT_EQ(manager.Text().Rows.size(), 2u);
  EXPECT_EQ(manager.CookieList[0].Address, "ads.example");
  EXPECT_EQ(manager.CookieList[1].Address, "stays.example");
  EXPECT_TRUE(manager.ListWideItemsEnabled());

  // Nothing ticked: only a rebuild.
  manager.DeleteChecked();
  EXPECT_TRUE(app.urlCache.DeleteRequests().empty());
  manager.CookieList[0].Checked = true;
  manager.DeleteChecked();
  EXPECT_EQ(app.urlCache.DeleteRequests(), std::vector<std::string>{"Cookie:tester@ads.example/"});
  ASSERT_EQ(manager.CookieList.size(), 1u);
  EXPECT_EQ(manager.CookieList[0].Address, "stays.example");
  EXPECT_FALSE(manager.CookieList[0].Checked);  // ticks are lost on rebuild
}

TEST(CookieManager, ACacheThatCannotBeWalkedGivesAnEmptyList) {
  test::TTestApp app;
  app.urlCache.Add(Cookie("Cookie:tester@ads.example/"));
  app.urlCache.FailFirst(UrlCacheError::InvalidParameter);
  TCookieManager manager(app.context);
  manager.ListCookies();
  EXPECT_TRUE(manager.CookieList.empty());
  EXPECT_FALSE(manager.ListWideItemsEnabled());
}

}  // namespace
}  // namespace tw
