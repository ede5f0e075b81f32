#pragma once
// Captured packets as a classic pcap file (the format packet analysers
// read): the 24-byte file header in little-endian order with the
// microsecond magic, link type raw IP (each record holds one IPv4 packet
// from its IP header on), then per packet a 16-byte record header (seconds,
// microseconds, the bytes stored, the packet's length) and its bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tw {

inline constexpr uint32_t kPcapMagic = 0xA1B2C3D4;
inline constexpr uint32_t kPcapLinkTypeRaw = 101;
inline constexpr uint32_t kPcapSnapLength = 65535;
inline constexpr char kPcapFilter[] = "Packet Capture (*.pcap)|*.pcap";

struct TPcapPacket {
  uint64_t timeMicroseconds = 0;  // since 1 January 1970, UTC
  std::span<const uint8_t> bytes;
};

// The whole file. A packet longer than the snap length keeps its first
// kPcapSnapLength bytes and its full length in the record.
std::string PcapBytes(std::span<const TPcapPacket> packets);

// Writes the file beside `path` first and then puts it in place, so a failed
// save leaves an existing file as it was. FileError when it cannot be written.
void SavePcap(FileSystem& files, const std::string& path, std::span<const TPcapPacket> packets);

}  // namespace tw
