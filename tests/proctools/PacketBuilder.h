#pragma once
// IPv4 packets made up for tests, benchmarks and fuzz seeds, field by field.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tw::test {

struct PacketFields {
  uint8_t protocol = 6;
  uint8_t source[4] = {192, 168, 1, 20};
  uint8_t dest[4] = {93, 184, 216, 34};
  uint16_t sourcePort = 1025, destPort = 80;  // ICMP: type and code in the low bytes
  std::string_view payload;
  size_t ipOptions = 0;   // bytes of IP options (a multiple of 4)
  size_t tcpOptions = 0;  // bytes of TCP options (a multiple of 4)
  // A fragment: its offset in bytes (a multiple of 8; a fragment after the
  // first has no transport header) and whether more follow.
  uint16_t fragmentOffset = 0;
  bool moreFragments = false;
};

inline std::vector<uint8_t> MakePacket(const PacketFields& fields) {
  const size_t ipLength = 20 + fields.ipOptions;
  size_t transport = 0;
  if (fields.protocol == 6) transport = 20 + fields.tcpOptions;
  if (fields.protocol == 17 || fields.protocol == 1) transport = 8;
  if (fields.fragmentOffset) transport = 0;
  std::vector<uint8_t> p(ipLength + transport + fields.payload.size(), 0);
  const size_t total = p.size();
  p[0] = static_cast<uint8_t>(0x40 | (ipLength / 4));
  p[2] = static_cast<uint8_t>(total >> 8);
  p[3] = static_cast<uint8_t>(total & 0xFF);
  const unsigned fragment = (fields.moreFragments ? 0x2000u : 0u) | fields.fragmentOffset / 8u;
  p[6] = static_cast<uint8_t>(fragment >> 8);
  p[7] = static_cast<uint8_t>(fragment & 0xFF);
  p[8] = 64;
  p[9] = fields.protocol;
  for (int i = 0; i < 4; ++i) {
    p[12 + i] = fields.source[i];
    p[16 + i] = fields.dest[i];
  }
  for (size_t i = 20; i < ipLength; ++i) p[i] = 1;  // no-operation options
  uint8_t* t = p.data() + ipLength;
  if (fields.protocol == 1) {
    t[0] = static_cast<uint8_t>(fields.sourcePort);
    t[1] = static_cast<uint8_t>(fields.destPort);
  } else if (transport) {
    t[0] = static_cast<uint8_t>(fields.sourcePort >> 8);
    t[1] = static_cast<uint8_t>(fields.sourcePort);
    t[2] = static_cast<uint8_t>(fields.destPort >> 8);
    t[3] = static_cast<uint8_t>(fields.destPort);
    if (fields.protocol == 6) {
      t[12] = static_cast<uint8_t>((transport / 4) << 4);
      for (size_t i = 20; i < transport; ++i) t[i] = 1;
    }
    if (fields.protocol == 17) {
      t[4] = static_cast<uint8_t>((8 + fields.payload.size()) >> 8);
      t[5] = static_cast<uint8_t>(8 + fields.payload.size());
    }
  }
  for (size_t i = 0; i < fields.payload.size(); ++i) p[ipLength + transport + i] = static_cast<uint8_t>(fields.payload[i]);
  return p;
}

}  // namespace tw::test
