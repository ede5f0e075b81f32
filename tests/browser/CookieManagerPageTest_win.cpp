// The Cookie Manager page on a real window over the real browser cache (under
// Wine): a persistent cookie set through WinINet is listed and deleted.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include "app/Navigation.h"
#include "browser/CookieManagerPage_win.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

using test::ListRows;

class CookieManagerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InternetSetCookieA("http://cookies.tidewall.example/", "visit",
                                   "42; expires=Sat, 01-Jan-2050 00:00:00 GMT"));
    page = std::make_unique<TCookieManagerPage>(context, frame, kCookiePage);
    frame.Place(*page);
  }
  // The list's row of the planted cookie; empty when absent.
  std::vector<std::string> PlantedRow() {
    for (const auto& row : ListRows(page->List()))
      if (row[0] == "cookies.tidewall.example") return row;
    return {};
  }

  std::unique_ptr<TCookieManagerPage> page;
};

TEST_F(CookieManagerPageTest, ListsAndDeletesAPersistentCookie) {
  page->Enter();
  const std::vector<std::string> row = PlantedRow();
  ASSERT_FALSE(row.empty());
  EXPECT_NE(row[4].find("@cookies.tidewall.example/"), std::string::npos) << row[4];
  EXPECT_NE(row[3], "01/01/80 12:00:00 AM");  // its expiry, 2050

  const auto& cookies = page->Model().CookieList;
  for (size_t i = 0; i < cookies.size(); ++i)
    if (cookies[i].Address == "cookies.tidewall.example") test::CheckListRow(page->List(), static_cast<int>(i), true);
  ASSERT_EQ(test::MenuItems(page->Menu())[2], "Delete Items");
  page->RunCommand(static_cast<int>(GetMenuItemID(page->Menu(), 2)));
  EXPECT_TRUE(PlantedRow().empty());
  char value[256] = {};
  DWORD size = sizeof value;
  EXPECT_FALSE(InternetGetCookieA("http://cookies.tidewall.example/", "visit", value, &size)) << value;
}

}  // namespace
}  // namespace tw
