// How paths are handed to the W calls: unchanged within the old limit, made
// whole and put in the "\\?\" form beyond it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/WidePath_win.h"

namespace tw::testing {
namespace {

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(WidePathTest, ShortPathsPassAsTheyAreAndLongOnesTakeTheWholeLongForm) {
  const std::string deep(250, 'd');
  wchar_t current[MAX_PATH * 2] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH * 2, current), 0u);
  std::wstring here = current;
  if (here.back() != L'\\') here += L'\\';
  const struct {
    std::string path;
    std::wstring wide;
  } cases[] = {
      // Within the limit the system reads the path as the A call would have.
      {"C:\\dir\\..\\x.txt", L"C:\\dir\\..\\x.txt"},
      {"rel/x.txt", L"rel/x.txt"},
      {"", L""},
      {"C:\\a\\" + deep, L"\\\\?\\C:\\a\\" + Wide(deep)},
      {"C:/a/./b/..//" + deep, L"\\\\?\\C:\\a\\" + Wide(deep)},
      {"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + Wide(deep)},
      {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + Wide(deep)},
      {deep, L"\\\\?\\" + here + Wide(deep)},
  };
  for (const auto& c : cases) EXPECT_TRUE(WidePath(c.path) == c.wide) << c.path;
}

TEST(WidePathTest, TextComesBackAsItWent) {
  EXPECT_EQ(NarrowText(L"C:\\Data\\Spy.exe"), "C:\\Data\\Spy.exe");
  EXPECT_EQ(NarrowText(L""), "");
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "the active code page is not UTF-8 here";
  EXPECT_TRUE(WidePath("C:\\caf\xc3\xa9") == L"C:\\caf\u00e9");
  EXPECT_EQ(NarrowText(L"caf\u00e9"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace tw::testing
