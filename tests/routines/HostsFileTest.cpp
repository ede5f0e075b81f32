#include "routines/HostsFile.h"

#include <gtest/gtest.h>

#include "platform/memory/MemoryPlatform.h"

namespace tw {
namespace {

using Names = std::vector<std::string>;

TEST(HostsFile, ReadsTheMappingOfEachKindOfLine) {
  const struct {
    const char* line;
    const char* address;
    Names names;
  } cases[] = {
      {"127.0.0.1 localhost", "127.0.0.1", {"localhost"}},
      {"1.2.3.4\twww.example.com  example.com # moved", "1.2.3.4", {"www.example.com", "example.com"}},
      {" \t 5.6.7.8\t\tb.example\t", "5.6.7.8", {"b.example"}},
      {"1.2.3.4 a.example#b.example", "1.2.3.4", {"a.example"}},
      {"::1 localhost", "::1", {"localhost"}},
      {"2001:db8::7 v6.example", "2001:db8::7", {"v6.example"}},
      {"fe80::1%eth0 link.example", "fe80::1%eth0", {"link.example"}},
      {"::ffff:10.1.2.3 mapped.example", "::ffff:10.1.2.3", {"mapped.example"}},
      {"1:2:3:4:5:6:7:8 full.example", "1:2:3:4:5:6:7:8", {"full.example"}},
      // Passed over by the resolver, so no mapping.
      {"# 1.2.3.4 commented.example", "", {}},
      {"1.2.3.4", "", {}},
      {"1.2.3.4#x.example", "", {}},
      {"1.2.3 short.example", "", {}},
      {"256.1.1.1 big.example", "", {}},
      {"1.2.3.4.5 long.example", "", {}},
      {"0001.2.3.4 digits.example", "", {}},
      {"example.com 1.2.3.4", "", {}},
      {"1:2:3:4:5:6:7:8:9 nine.example", "", {}},
      {"1::2::3 gaps.example", "", {}},
      {":::1 colons.example", "", {}},
      {"1:2:3:4:5:6:7:8::  gap.example", "", {}},
      {"1: one.example", "", {}},
      {"12345::1 group.example", "", {}},
      {"fe80::1% zone.example", "", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    const std::vector<THostsLine> lines = ParseHostsFile(c.line);
    ASSERT_EQ(lines.size(), *c.line ? 1u : 0u) << c.line;
    if (lines.empty()) continue;
    EXPECT_EQ(lines[0].Text, c.line);
    EXPECT_EQ(lines[0].Address, c.address) << c.line;
    EXPECT_EQ(lines[0].Names, c.names) << c.line;
  }
}

TEST(HostsFile, TellsBlockingAddressesFromOthers) {
  const struct {
    const char* address;
    bool blocks;
  } cases[] = {
      {"0.0.0.0", true},        {"127.0.0.1", true},        {"127.12.0.3", true},   {"::1", true},
      {"::", true},             {"0:0:0:0:0:0:0:1", true},  {"::ffff:127.0.0.1", true}, {"::ffff:0.0.0.0", true},
      {"1.2.3.4", false},       {"10.0.0.1", false},        {"0.0.0.1", false},     {"128.0.0.1", false},
      {"::2", false},           {"1::1", false},            {"::ffff:8.8.8.8", false}, {"localhost", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBlockingAddress(c.address), c.blocks) << c.address;
}

TEST(HostsFile, NumbersLinesOfEitherEndingAndLeavesTheByteOrderMarkOut) {
  const std::vector<THostsLine> lines =
      ParseHostsFile("\xEF\xBB\xBF" "1.1.1.1 first.example\r\n# note\n\r\n2.2.2.2 last.example");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Text, "1.1.1.1 first.example");
  EXPECT_EQ(lines[0].Names, Names{"first.example"});
  EXPECT_EQ(lines[1].Text, "# note");
  EXPECT_EQ(lines[2].Text, "");
  EXPECT_EQ(lines[3].Number, 4u);
  EXPECT_EQ(lines[3].Address, "2.2.2.2");
}

// Only the picked names go: the rest of the file, its mark, its endings and
// its comments, stays byte for byte, and a name sharing the line keeps
// resolving on a line of its own.
TEST(HostsFile, CommentsOutThePickedNamesAndKeepsEveryOtherByte) {
  const std::string before =
      "\xEF\xBB\xBF# Local names\r\n"
      "1.2.3.4\twww.search.example mine.local # set by me\r\n"
      "127.0.0.1 localhost\n"
      "\t6.6.6.6  bad.example\r\n"
      "6.6.6.6 bad.example";
  size_t changed = 0;
  const std::string after = CommentOutHostNames(
      before, [](const THostsLine&, const std::string& name) { return name != "mine.local" && name != "localhost"; },
      &changed);
  EXPECT_EQ(changed, 3u);
  EXPECT_EQ(after,
            "\xEF\xBB\xBF# Local names\r\n"
            "#[Tidewall] 1.2.3.4\twww.search.example mine.local # set by me\r\n"
            "1.2.3.4\tmine.local\r\n"
            "127.0.0.1 localhost\n"
            "#[Tidewall] \t6.6.6.6  bad.example\r\n"
            "#[Tidewall] 6.6.6.6 bad.example");
  // What was commented out is read as a comment again.
  for (const THostsLine& line : ParseHostsFile(after))
    for (const std::string& name : line.Names) EXPECT_TRUE(name == "mine.local" || name == "localhost") << name;

  // The file's last line split: the file's own ending goes between.
  EXPECT_EQ(CommentOutHostNames("# x\n1.2.3.4 a.example b.example",
                                [](const THostsLine&, const std::string& name) { return name == "a.example"; }),
            "# x\n#[Tidewall] 1.2.3.4 a.example b.example\n1.2.3.4\tb.example");
  // Nothing picked: the same bytes.
  EXPECT_EQ(CommentOutHostNames(before, [](const THostsLine&, const std::string&) { return false; }, &changed), before);
  EXPECT_EQ(changed, 0u);
}

TEST(HostsFile, IsWhereTheSystemReadsIt) {
  const struct {
    const char* dataBasePath;  // nullptr: not set
    RegType type;
    const char* file;
  } cases[] = {
      {"%SystemRoot%\\System32\\drivers\\etc", RegType::ExpandString, "C:\\WINDOWS\\System32\\drivers\\etc\\hosts"},
      {"D:\\Net\\", RegType::String, "D:\\Net\\hosts"},
      {nullptr, RegType::String, "C:\\WINDOWS\\system32\\drivers\\etc\\hosts"},
      {"", RegType::String, "C:\\WINDOWS\\system32\\drivers\\etc\\hosts"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform(MemoryPlatform::User::Administrator);
    if (c.dataBasePath)
      platform.registry.CreateKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters")
          ->WriteString("DataBasePath", c.dataBasePath, c.type);
    EXPECT_EQ(HostsFilePath(platform.registry, platform.system), c.file) << (c.dataBasePath ? c.dataBasePath : "-");
  }
  // A value of another type: the usual place.
  MemoryPlatform platform(MemoryPlatform::User::Administrator);
  platform.registry.CreateKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters")
      ->WriteInteger("DataBasePath", 1);
  EXPECT_EQ(HostsFilePath(platform.registry, platform.system), "C:\\WINDOWS\\system32\\drivers\\etc\\hosts");
}

}  // namespace
}  // namespace tw
