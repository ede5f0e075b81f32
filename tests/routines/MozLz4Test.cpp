// The LZ4 block reader over blocks our own writer makes and over blocks
// written byte by byte, good and damaged.
#include "routines/MozLz4.h"

#include <gtest/gtest.h>

#include "tests/support/Lz4Writer.h"

namespace tw {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text += static_cast<char>(byte);
  return text;
}

TEST(MozLz4, WrittenBlocksComeBackWhole) {
  std::string runs(300, 'a');  // one long overlapping reference: lengths past 15 and 255
  std::string mixed;
  for (int i = 0; i < 40; ++i) mixed += "{\"_name\":\"Engine " + std::to_string(i % 7) + "\"},";
  std::string noisy;
  for (int i = 0; i < 700; ++i) noisy += static_cast<char>(i * 7919 % 251);  // long literal runs
  for (const std::string& data : {std::string(), std::string("abc"), runs, mixed, noisy, noisy + runs + mixed}) {
    const std::string block = test::Lz4Block(data);
    EXPECT_EQ(DecompressLz4Block(block, data.size()), data) << data.size();
    EXPECT_EQ(ReadMozLz4(test::MozLz4File(data), 1 << 20), data);
  }
  EXPECT_LT(test::Lz4Block(runs).size(), 20u);  // the writer really refers back
}

TEST(MozLz4, DamagedBlocksAndHeadersAreRefused) {
  const struct {
    const char* name;
    std::string block;
    size_t size;
  } cases[] = {
      // Token 0x14: one literal, then a reference of 8 bytes.
      {"good run", Bytes({0x14, 'x', 1, 0}), 9},
      {"offset zero", Bytes({0x14, 'x', 0, 0}), 9},
      {"offset before the start", Bytes({0x14, 'x', 2, 0}), 9},
      {"offset cut off", Bytes({0x14, 'x', 1}), 9},
      {"literals past the end", Bytes({0x50, 'a', 'b'}), 5},
      {"literal length past the end", Bytes({0xF0, 255}), 300},
      {"more than the header says", Bytes({0x14, 'x', 1, 0}), 8},
      {"less than the header says", Bytes({0x30, 'a', 'b', 'c'}), 4},
      {"huge length", std::string(1, '\xF0') + std::string(5000, '\xFF'), 1000},
      {"empty but promised", std::string(), 1},
  };
  for (const auto& test : cases) {
    if (std::string_view(test.name) == "good run") {
      EXPECT_EQ(DecompressLz4Block(test.block, test.size), std::string(9, 'x'));
      continue;
    }
    EXPECT_THROW(DecompressLz4Block(test.block, test.size), MozLz4Error) << test.name;
  }

  const std::string good = test::MozLz4File("{\"engines\":[]}");
  EXPECT_THROW(ReadMozLz4(good.substr(0, 10), 1 << 20), MozLz4Error);           // cut in the header
  EXPECT_THROW(ReadMozLz4("mozLz40X" + good.substr(8), 1 << 20), MozLz4Error);  // no NUL after the magic
  EXPECT_THROW(ReadMozLz4(good.substr(0, good.size() - 2), 1 << 20), MozLz4Error);
  try {
    ReadMozLz4(good, 10);
    ADD_FAILURE() << "a size above the limit was read";
  } catch (const MozLz4Error& error) {
    EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos);
  }
}

}  // namespace
}  // namespace tw
