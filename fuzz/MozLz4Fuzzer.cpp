// The LZ4 reader over arbitrary bytes, as a block and as a whole ".mozlz4"
// file. Besides memory errors (the sanitizers catch any read or write out of
// bounds), checks that what comes out is exactly as long as was asked for,
// or that the reader said why it could not be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "routines/MozLz4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first two bytes size the block's output, the rest is the block.
  if (size >= 2) {
    const size_t wanted = data[0] | static_cast<size_t>(data[1]) << 8;
    try {
      if (tw::DecompressLz4Block(input.substr(2), wanted).size() != wanted) std::abort();
    } catch (const tw::MozLz4Error&) {
    }
  }
  constexpr size_t kLimit = 1 << 20;
  try {
    const std::string out = tw::ReadMozLz4(input, kLimit);
    size_t promised = 0;
    for (int i = 11; i >= 8; --i) promised = promised << 8 | data[i];
    if (out.size() != promised || promised > kLimit) std::abort();
  } catch (const tw::MozLz4Error&) {
  }
  return 0;
}
