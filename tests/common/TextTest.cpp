#include "common/Text.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(TextHelpers, LeftAndRightOfChar) {
  struct Case {
    const char* text;
    int count;
    char ch;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"key=value", 0, '=', "key", "value"},
      {"a=b=c", 0, '=', "a", "c"},            // key ends at the first "=", value after the last
      {"novalue", 0, '=', "", "novalue"},     // missing character: empty left, whole right
      {"=lead", 0, '=', "", "lead"},
      {"trail=", 0, '=', "trail", ""},
      {"abcdef", 2, 0, "ab", "ef"},           // character 0: counts
      {"ab", 5, 0, "ab", "ab"},
      {"abc", 0, 0, "", ""},
      {"", 0, '=', "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftOfChar(c.text, c.count, c.ch), c.left) << c.text;
    EXPECT_EQ(RightOfChar(c.text, c.count, c.ch), c.right) << c.text;
  }
}

TEST(TextHelpers, CharPosFromEnd) {
  EXPECT_EQ(CharPosFromEnd("a\\b\\c", '\\', 1), 4);
  EXPECT_EQ(CharPosFromEnd("a\\b\\c", '\\', 2), 2);
  EXPECT_EQ(CharPosFromEnd("a\\b\\c", '\\', 3), 0);
  EXPECT_EQ(CharPosFromEnd("", '\\', 1), 0);
  EXPECT_EQ(CharPosFromEnd("\\", '\\', 1), 1);
}

TEST(TextHelpers, SplitLines) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},     // a final break adds no empty line
      {"a\nb\rc", {"a", "b", "c"}},   // LF and CR alone end lines too
      {"a\r\n\r\nb", {"a", "", "b"}},  // empty lines are kept
      {"a\n\rb", {"a", "", "b"}},      // LF CR is two breaks
      {"\n", {""}},
      {" a \t\n", {" a \t"}},          // not trimmed
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},  // NUL ends the text
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextHelpers, AsciiCaseOnlyTouchesLetters) {
  EXPECT_EQ(AsciiUpper("abz AZ-\xe9"), "ABZ AZ-\xe9");
  EXPECT_EQ(AsciiLower("ABZ az-\xc9"), "abz az-\xc9");
  EXPECT_TRUE(AsciiEqualsNoCase("Process.DB", "process.db"));
  EXPECT_FALSE(AsciiEqualsNoCase("\xc9", "\xe9"));  // only A-Z fold
  EXPECT_FALSE(AsciiEqualsNoCase("Process", "Process.db"));
}

TEST(TextHelpers, ShownNamePutsEveryNameOnOneReadableLine) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"Run \"quoted\" C:\\x", "Run \"quoted\" C:\\x"},  // printable text, backslashes too, as it is
      {"line\nbreak\r\n", "line\\nbreak\\r\\n"},
      {std::string("nul\0inside", 10), "nul\\0inside"},
      {"tab\tbell\x07" "del\x7f", "tab\\tbell\\x07del\\x7F"},
      {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"bad\xFF\xC3", "bad\\xFF\\xC3"},           // not UTF-8
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate is no character
      {"evil\xE2\x80\xAE" "exe.txt", "evil\\u202Eexe.txt"},  // turns the writing around
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace tw
