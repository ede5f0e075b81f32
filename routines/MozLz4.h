#pragma once
// Firefox's compressed settings files ("search.json.mozlz4" and its kin):
// the magic "mozLz40" and a NUL, the decompressed size as four bytes
// little-endian, then one LZ4 block. The reader trusts nothing in the file:
// every length and back reference is checked against the input and against
// the size the header promised, and the header's size is held to a limit
// before anything is allocated.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tw {

class MozLz4Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kMozLz4Magic{"mozLz40\0", 8};

// One LZ4 block decompressed to exactly `size` bytes; MozLz4Error when the
// block is damaged or comes out at another size.
std::string DecompressLz4Block(std::string_view block, size_t size);

// A whole ".mozlz4" file decompressed. A header that promises more than
// `limit` bytes is refused before anything is allocated.
std::string ReadMozLz4(std::string_view file, size_t limit);

}  // namespace tw
