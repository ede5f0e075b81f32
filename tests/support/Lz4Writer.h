#pragma once
// The tests' own LZ4 block writer, and a ".mozlz4" file around it: a plain
// greedy search for the longest earlier match, so that blocks hold back
// references (overlapping ones among them) as a real writer's do. Slow on
// large input; the tests write small files.
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::test {

inline void PutLz4Length(std::string& out, size_t rest) {
  for (; rest >= 255; rest -= 255) out += static_cast<char>(255);
  out += static_cast<char>(rest);
}

inline void PutLz4Sequence(std::string& out, std::string_view literals, size_t offset, size_t match) {
  const size_t matchCode = match ? match - 4 : 0;
  out += static_cast<char>((literals.size() < 15 ? literals.size() : 15) << 4 | (matchCode < 15 ? matchCode : 15));
  if (literals.size() >= 15) PutLz4Length(out, literals.size() - 15);
  out.append(literals);
  if (!match) return;
  out += static_cast<char>(offset & 0xFF);
  out += static_cast<char>(offset >> 8);
  if (matchCode >= 15) PutLz4Length(out, matchCode - 15);
}

inline std::string Lz4Block(std::string_view data) {
  std::string out;
  size_t start = 0, at = 0;
  // The format keeps the last five bytes as literals.
  const size_t end = data.size() > 5 ? data.size() - 5 : 0;
  while (at < end) {
    size_t best = 0, bestOffset = 0;
    for (size_t from = at > 65535 ? at - 65535 : 0; from < at; ++from) {
      size_t n = 0;
      while (at + n < end && data[from + n] == data[at + n]) ++n;
      if (n > best) best = n, bestOffset = at - from;
    }
    if (best < 4) {
      ++at;
      continue;
    }
    PutLz4Sequence(out, data.substr(start, at - start), bestOffset, best);
    at += best;
    start = at;
  }
  PutLz4Sequence(out, data.substr(start), 0, 0);
  return out;
}

inline std::string MozLz4File(std::string_view data) {
  std::string file("mozLz40\0", 8);
  for (int i = 0; i < 4; ++i) file += static_cast<char>(static_cast<uint32_t>(data.size()) >> (8 * i) & 0xFF);
  return file + Lz4Block(data);
}

}  // namespace tw::test
