#include <gtest/gtest.h>

#include "common/Utf16.h"

namespace tw {
namespace {

using namespace std::string_literals;

TEST(Utf16, ConvertsBothWaysAndRefusesMalformedText) {
  const struct {
    std::string utf8, utf16;
  } pairs[] = {
      {"", ""},
      {"A\0"s, "A\0\0\0"s},
      {"\xC3\xA9", "\xE9\x00"s},                      // U+00E9
      {"\xE6\x97\xA5", "\xE5\x65"},                   // U+65E5
      {"\xEF\xBF\xBF", "\xFF\xFF"},                   // U+FFFF
      {"\xF0\x9F\x98\x80", "\x3D\xD8\x00\xDE"s},      // U+1F600, a surrogate pair
      {"\xF4\x8F\xBF\xBF", "\xFF\xDB\xFF\xDF"},       // U+10FFFF
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(Utf8ToUtf16Le(p.utf8), p.utf16);
    EXPECT_EQ(Utf16LeToUtf8(p.utf16), p.utf8);
  }
  for (const char* bad : {"\x80", "\xC3", "\xC3\x41", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xF8\x88\x80\x80\x80", "\xFF"})
    EXPECT_FALSE(Utf8ToUtf16Le(bad)) << "UTF-8 " << ::testing::PrintToString(std::string(bad));
  for (const std::string& bad : {"A"s, "\x00\xD8"s, "\x00\xDC\x00\xD8"s, "\x00\xD8\x41\x00"s})
    EXPECT_FALSE(Utf16LeToUtf8(bad)) << "UTF-16 " << ::testing::PrintToString(bad);
}

}  // namespace
}  // namespace tw
