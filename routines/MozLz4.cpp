#include "routines/MozLz4.h"

#include <cstdint>

namespace tw {
namespace {

[[noreturn]] void Damaged(const char* why) {
  throw MozLz4Error(std::string("The compressed data is damaged: ") + why + ".");
}

// A length whose nibble was 15 goes on in the bytes that follow: each adds
// its value, and one below 255 ends it.
size_t LongerLength(std::string_view block, size_t& at, size_t length, size_t most) {
  for (;;) {
    if (at >= block.size()) Damaged("a length runs past the end");
    const auto byte = static_cast<uint8_t>(block[at++]);
    length += byte;
    // Nothing may grow past what the output may hold: this also keeps the
    // sum from wrapping.
    if (length > most) Damaged("a length is larger than the data it belongs to");
    if (byte != 255) return length;
  }
}

}  // namespace

std::string DecompressLz4Block(std::string_view block, size_t size) {
  std::string out;
  out.reserve(size);
  size_t at = 0;
  while (at < block.size()) {
    const auto token = static_cast<uint8_t>(block[at++]);
    size_t literals = token >> 4;
    if (literals == 15) literals = LongerLength(block, at, literals, size);
    if (literals > block.size() - at) Damaged("literals run past the end");
    if (literals > size - out.size()) Damaged("it holds more than its header says");
    out.append(block.substr(at, literals));
    at += literals;
    // The last sequence is literals alone.
    if (at == block.size()) break;
    if (block.size() - at < 2) Damaged("a back reference is cut off");
    const size_t offset = static_cast<uint8_t>(block[at]) | static_cast<size_t>(static_cast<uint8_t>(block[at + 1]))
                                                                << 8;
    at += 2;
    if (offset == 0 || offset > out.size()) Damaged("a back reference points before its start");
    size_t match = token & 15;
    if (match == 15) match = LongerLength(block, at, match, size);
    match += 4;
    if (match > size - out.size()) Damaged("it holds more than its header says");
    // A reference may overlap what it writes (a run): byte by byte.
    const size_t from = out.size() - offset;
    for (size_t i = 0; i < match; ++i) out.push_back(out[from + i]);
  }
  if (out.size() != size) Damaged("it ends before the size its header says");
  return out;
}

std::string ReadMozLz4(std::string_view file, size_t limit) {
  if (file.size() < kMozLz4Magic.size() + 4 || file.substr(0, kMozLz4Magic.size()) != kMozLz4Magic)
    throw MozLz4Error("The file is no compressed settings file of Firefox.");
  size_t size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(file[kMozLz4Magic.size() + i]);
  if (size > limit)
    throw MozLz4Error("The file would be too large once decompressed (" + std::to_string(size >> 20) + " MB).");
  return DecompressLz4Block(file.substr(kMozLz4Magic.size() + 4), size);
}

}  // namespace tw
