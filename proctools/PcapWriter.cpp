#include "proctools/PcapWriter.h"

#include <algorithm>

namespace tw {

namespace {

void Append32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Append16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string PcapBytes(std::span<const TPcapPacket> packets) {
  std::string out;
  size_t total = 24;
  for (const TPcapPacket& packet : packets) total += 16 + std::min<size_t>(packet.bytes.size(), kPcapSnapLength);
  out.reserve(total);
  Append32(out, kPcapMagic);
  Append16(out, 2);  // version 2.4
  Append16(out, 4);
  Append32(out, 0);  // time zone offset: the records are in UTC
  Append32(out, 0);  // accuracy of the time stamps
  Append32(out, kPcapSnapLength);
  Append32(out, kPcapLinkTypeRaw);
  for (const TPcapPacket& packet : packets) {
    const size_t stored = std::min<size_t>(packet.bytes.size(), kPcapSnapLength);
    Append32(out, static_cast<uint32_t>(packet.timeMicroseconds / 1000000));
    Append32(out, static_cast<uint32_t>(packet.timeMicroseconds % 1000000));
    Append32(out, static_cast<uint32_t>(stored));
    Append32(out, static_cast<uint32_t>(packet.bytes.size()));
    out.append(reinterpret_cast<const char*>(packet.bytes.data()), stored);
  }
  return out;
}

void SavePcap(FileSystem& files, const std::string& path, std::span<const TPcapPacket> packets) {
  files.WriteBytes(path, PcapBytes(packets));
}

}  // namespace tw
