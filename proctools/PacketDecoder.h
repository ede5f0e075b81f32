#pragma once
// Decoding of one received IPv4 packet into what the net sniffer shows: the
// protocol's name, both addresses and ports as text, and where the payload
// lies. The packet comes from the network, so every field is read only
// after its bytes are known to be there: the IP header's length is taken
// from the header and checked against the packet, the transport header
// likewise, and a packet that fails any check decodes to nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

struct TDecodedPacket {
  std::string proto;  // "TCP", "UDP"...; "" for a number without a name
  std::string sourceIP, destIP;
  // Decimal: the ports of TCP and UDP, ICMP's type and code, "0" otherwise;
  // empty for a fragment after the first, which carries no transport header.
  std::string SourcePort, DestPort;
  // A fragment after the first: everything after the IP header is payload.
  bool fragment = false;
  size_t header_size = 0;  // the bytes before the payload
  size_t data_size = 0;    // the payload's length
};

// The name of an IP protocol number; "" for the numbers without one.
std::string_view ProtocolName(unsigned number);

// False (and `out` unspecified) when the bytes are no whole IPv4 packet:
// shorter than 20 bytes, not version 4, a header length below 20 or beyond
// the bytes, a total length shorter than the header, or a TCP, UDP or ICMP
// header cut short (in a packet that is no fragment after the first). The
// payload ends at the packet's total length (bytes
// received beyond it are link padding); a total length of 0, which packets
// sent with segmentation offload carry, means every byte received.
bool DecodePacket(std::span<const uint8_t> packet, TDecodedPacket& out);

// The grid's "Protocol" cell: the protocol's name, followed by " fragment"
// for a fragment after the first ("Fragment" when the protocol has no name).
std::string ProtocolText(const TDecodedPacket& packet);

// The payload as the grid's "Data" cell shows it: its bytes up to the first
// zero byte, never past its end.
std::string PayloadText(std::span<const uint8_t> payload);

}  // namespace tw
