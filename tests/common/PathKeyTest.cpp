#include "common/PathKey.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(PathKeyTest, SpellingsOfOnePathMeetAndOtherPathsDoNot) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\Windows\\System32\\svchost.exe", "c:\\windows\\system32\\SVCHOST.EXE", true},
      {"C:\\Windows\\System32\\svchost.exe", "\\\\?\\C:\\Windows\\System32\\svchost.exe", true},
      {"C:\\Windows\\System32\\svchost.exe", "\\??\\c:\\windows\\system32\\svchost.exe", true},
      {"C:\\Windows\\System32\\svchost.exe", "C:/Windows//System32/./svchost.exe", true},
      {"C:\\Windows\\System32\\svchost.exe", "C:\\Windows\\Temp\\..\\System32\\svchost.exe", true},
      {"C:\\Windows\\", "C:\\Windows", true},
      {"\\\\server\\share\\x.exe", "\\\\?\\UNC\\SERVER\\share\\x.exe", true},
      // ".." never climbs above the drive or the share.
      {"C:\\..\\..\\x.exe", "C:\\x.exe", true},
      {"\\\\server\\share\\..\\x.exe", "\\\\server\\share\\x.exe", true},
      // The same file name in another folder is another file.
      {"C:\\Windows\\System32\\svchost.exe", "C:\\Windows\\System32\\wins\\svchost.exe", false},
      {"C:\\Windows\\System32\\svchost.exe", "D:\\Windows\\System32\\svchost.exe", false},
      {"C:\\a\\x.exe", "C:\\a\\x.exe.exe", false},
      {"\\\\server\\share\\x.exe", "\\\\server\\other\\x.exe", false},
      {"C:\\a\\x.exe", "x.exe", false},
      {"", "C:\\", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SamePath(c.a, c.b), c.same) << c.a << " | " << c.b;
}

}  // namespace
}  // namespace tw
