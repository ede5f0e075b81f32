#include "proctools/PacketDecoder.h"

#include <algorithm>

namespace tw {

namespace {

constexpr size_t kMinIpHeader = 20;
constexpr uint8_t kIcmp = 1, kTcp = 6, kUdp = 17;
// The fragment offset's bits of the flags and offset field, in 8-byte units.
constexpr unsigned kFragmentOffsetMask = 0x1FFF;

// The decimal digits of a value below 65,536, without the locale or an allocation.
void AppendDecimal(std::string& text, unsigned value) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.push_back(digits[--count]);
}

void SetDecimal(std::string& text, unsigned value) {
  text.clear();
  AppendDecimal(text, value);
}

void SetDotted(std::string& text, const uint8_t* address) {
  text.clear();
  for (int i = 0; i < 4; ++i) {
    if (i) text.push_back('.');
    AppendDecimal(text, address[i]);
  }
}

unsigned Read16(const uint8_t* bytes) { return static_cast<unsigned>(bytes[0]) << 8 | bytes[1]; }

}  // namespace

std::string_view ProtocolName(unsigned number) {
  switch (number) {
    case 0: return "IP";
    case 1: return "ICMP";
    case 2: return "IGMP";
    case 3: return "GGP";
    case 6: return "TCP";
    case 12: return "PUP";
    case 17: return "UDP";
    case 22: return "IDP";
    case 77: return "NP";
    case 255: return "RAW";
    case 256: return "MAX";
    default: return {};
  }
}

bool DecodePacket(std::span<const uint8_t> packet, TDecodedPacket& out) {
  if (packet.size() < kMinIpHeader) return false;
  const uint8_t* ip = packet.data();
  if ((ip[0] >> 4) != 4) return false;
  const size_t headerLength = static_cast<size_t>(ip[0] & 0x0F) * 4;
  size_t totalLength = Read16(ip + 2);
  // A packet this computer sends with segmentation offload is captured
  // before the network card fills in its length.
  if (totalLength == 0) totalLength = packet.size();
  if (headerLength < kMinIpHeader || headerLength > packet.size() || totalLength < headerLength) return false;
  // Bytes received past the total length are not the packet's.
  const size_t end = std::min(packet.size(), totalLength);

  size_t transportLength = 0;
  const uint8_t* transport = ip + headerLength;
  const size_t available = end - headerLength;
  const uint8_t protocol = ip[9];
  // Only the first fragment of a datagram holds its transport header; the
  // others continue its payload, and their ports are nowhere.
  out.fragment = (Read16(ip + 6) & kFragmentOffsetMask) != 0;
  if (out.fragment) {
    out.SourcePort.clear();
    out.DestPort.clear();
  } else {
    switch (protocol) {
      case kTcp: {
        if (available < 20) return false;
        // The TCP header's own length (options such as the segment size of a
        // connection's first packet are header, not payload).
        transportLength = static_cast<size_t>(transport[12] >> 4) * 4;
        if (transportLength < 20 || transportLength > available) return false;
        SetDecimal(out.SourcePort, Read16(transport));
        SetDecimal(out.DestPort, Read16(transport + 2));
        break;
      }
      case kUdp:
        if (available < 8) return false;
        transportLength = 8;
        SetDecimal(out.SourcePort, Read16(transport));
        SetDecimal(out.DestPort, Read16(transport + 2));
        break;
      case kIcmp:
        if (available < 8) return false;
        transportLength = 8;
        SetDecimal(out.SourcePort, transport[0]);
        SetDecimal(out.DestPort, transport[1]);
        break;
      default:
        out.SourcePort.assign(1, '0');
        out.DestPort.assign(1, '0');
        break;
    }
  }
  out.proto.assign(ProtocolName(protocol));
  SetDotted(out.sourceIP, ip + 12);
  SetDotted(out.destIP, ip + 16);
  out.header_size = headerLength + transportLength;
  out.data_size = end - out.header_size;
  return true;
}

std::string ProtocolText(const TDecodedPacket& packet) {
  if (!packet.fragment) return packet.proto;
  return packet.proto.empty() ? "Fragment" : packet.proto + " fragment";
}

std::string PayloadText(std::span<const uint8_t> payload) {
  const auto zero = std::find(payload.begin(), payload.end(), uint8_t{0});
  return std::string(payload.begin(), zero);
}

}  // namespace tw
