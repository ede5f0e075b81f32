// The executable's icon file is the program's own drawing, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pagekit/art/IconFile.h"

namespace tw {
namespace {

TEST(IconFileTest, ResourceIconIsWhatTheProgramDraws) {
  std::ifstream file(TIDEWALL_SOURCE_DIR "/app/resources/Tidewall.ico", std::ios::binary);
  ASSERT_TRUE(file) << "app/resources/Tidewall.ico is missing";
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(stored == ProgramIconFile()) << "redraw it: iconmake app/resources/Tidewall.ico";
}

TEST(IconFileTest, EntriesPointAtTheirImages) {
  const std::vector<uint8_t> icon = ProgramIconFile();
  ASSERT_GE(icon.size(), 6u);
  const int count = icon[4] | icon[5] << 8;
  EXPECT_EQ(count, 7);
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = icon.data() + 6 + 16 * i;
    const uint32_t bytes = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<uint32_t>(entry[11]) << 24;
    const uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | static_cast<uint32_t>(entry[15]) << 24;
    ASSERT_LE(offset + bytes, icon.size());
    const int size = entry[0];
    EXPECT_EQ(bytes, 40u + size * size * 4u + ((size + 31) / 32) * 4u * size);
    EXPECT_EQ(icon[offset], 40);  // a bitmap header
  }
}

}  // namespace
}  // namespace tw
