// Decoding received IPv4 packets: the fields a row shows, where the payload
// lies, and the packets that must decode to nothing because a field would be
// read from bytes that were never received.
#include "proctools/PacketDecoder.h"

#include <gtest/gtest.h>

#include "tests/proctools/PacketBuilder.h"

namespace tw {
namespace {

using test::MakePacket;
using test::PacketFields;

// Good packets are decoded and compared field by field with their table row, and broken ones must
// be refused. Both tables go through MakePacket, which writes lengths that agree with each other;
// a broken case then overwrites header bytes or cuts off the end, so that the decoder meets one
// chosen contradiction. The payload text and the protocol names are checked directly, without a
// packet.
struct DecodeCase {
  const char* name;
  PacketFields fields;
  size_t padding;  // link bytes received after the packet
  // Ports are compared as text. A protocol without ports shows "0" for both, and ICMP shows its
  // type and code there.
  const char *proto, *sourcePort, *destPort;
  // headerSize covers the IP and transport headers together and so is the payload's offset: with 8
  // bytes of IP options and 12 of TCP options it is 28 + 32 = 60.
  size_t headerSize, dataSize;
};

class DecodesPacket : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodesPacket, FieldsAndPayloadBounds) {
  const DecodeCase& c = GetParam();
  std::vector<uint8_t> packet = MakePacket(c.fields);
  packet.resize(packet.size() + c.padding, 0xEE);
  TDecodedPacket out;
  ASSERT_TRUE(DecodePacket(packet, out));
  EXPECT_EQ(out.proto, c.proto);
  EXPECT_EQ(out.sourceIP, "192.168.1.20");
  EXPECT_EQ(out.destIP, "93.184.216.34");
  EXPECT_EQ(out.SourcePort, c.sourcePort);
  EXPECT_EQ(out.DestPort, c.destPort);
  EXPECT_EQ(out.fragment, c.fields.fragmentOffset != 0);
  EXPECT_EQ(ProtocolText(out), out.fragment ? std::string(c.proto) + " fragment" : c.proto);
  EXPECT_EQ(out.header_size, c.headerSize);
  EXPECT_EQ(out.data_size, c.dataSize);
  const std::string payload(packet.begin() + static_cast<long>(out.header_size),
                            packet.begin() + static_cast<long>(out.header_size + out.data_size));
  EXPECT_EQ(payload, c.fields.payload);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DecodesPacket,
    ::testing::Values(
        DecodeCase{"Tcp", {6, {192, 168, 1, 20}, {93, 184, 216, 34}, 1025, 80, "GET /"}, 0, "TCP", "1025", "80", 40, 5},
        // The header lengths come from the headers: options are not payload.
        DecodeCase{"TcpWithIpAndTcpOptions",
                   {6, {192, 168, 1, 20}, {93, 184, 216, 34}, 443, 50000, "hello", 8, 12}, 0, "TCP", "443", "50000",
                   60, 5},
        DecodeCase{"Udp", {17, {192, 168, 1, 20}, {93, 184, 216, 34}, 53, 5353, "dns"}, 0, "UDP", "53", "5353", 28, 3},
        DecodeCase{"UdpWithIpOptions", {17, {192, 168, 1, 20}, {93, 184, 216, 34}, 67, 68, "x", 4}, 0, "UDP", "67", "68",
                   32, 1},
        // An echo request: type 8 under the source port, code 0 under the other.
        DecodeCase{"IcmpEcho", {1, {192, 168, 1, 20}, {93, 184, 216, 34}, 8, 0, "ping"}, 0, "ICMP", "8", "0", 28, 4},
        DecodeCase{"Igmp", {2, {192, 168, 1, 20}, {93, 184, 216, 34}, 0, 0, "report"}, 0, "IGMP", "0", "0", 20, 6},
        DecodeCase{"UnnamedProtocol", {50, {192, 168, 1, 20}, {93, 184, 216, 34}, 0, 0, "esp"}, 0, "", "0", "0", 20, 3},
        DecodeCase{"EmptyTcpPayload", {6, {192, 168, 1, 20}, {93, 184, 216, 34}, 80, 1025, ""}, 0, "TCP", "80", "1025",
                   40, 0},
        // The first fragment holds the transport header; the later ones hold
        // only payload, and no ports.
        DecodeCase{"FirstFragment", {17, {192, 168, 1, 20}, {93, 184, 216, 34}, 53, 5353, "start", 0, 0, 0, true}, 0,
                   "UDP", "53", "5353", 28, 5},
        DecodeCase{"LaterFragment",
                   {17, {192, 168, 1, 20}, {93, 184, 216, 34}, 0, 0, "\x04\x01\x01\x50 more of it!", 0, 0, 1480, true},
                   0, "UDP", "", "", 20, 16},
        DecodeCase{"LastTcpFragmentShorterThanAHeader",
                   {6, {192, 168, 1, 20}, {93, 184, 216, 34}, 0, 0, "end", 4, 0, 2960, false}, 0, "TCP", "", "", 24, 3},
        // Bytes after the total length are the link's padding.
        DecodeCase{"PaddingIsNotPayload", {17, {192, 168, 1, 20}, {93, 184, 216, 34}, 1, 2, "ab"}, 16, "UDP", "1", "2",
                   28, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DecodePacket, ATotalLengthOfZeroMeansTheBytesReceived) {
  std::vector<uint8_t> packet = MakePacket({6, {192, 168, 1, 20}, {93, 184, 216, 34}, 1025, 80, "segment"});
  // With the length field cleared the size must come from the buffer: 47 bytes received less 40 of
  // headers leave 7.
  packet[2] = packet[3] = 0;
  TDecodedPacket out;
  ASSERT_TRUE(DecodePacket(packet, out));
  EXPECT_EQ(out.data_size, 7u);
}

struct BrokenCase {
  const char* name;
  PacketFields fields;
  size_t keep;                           // bytes received (0: all)
  // Offsets count from the start of the IP header: 0 holds version and header length, 2 and 3 the
  // total length, and 32 the TCP header length, 12 bytes into the TCP header.
  std::vector<std::pair<int, int>> set;  // byte offset, value
};

class RefusesPacket : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(RefusesPacket, DecodesNothing) {
  const BrokenCase& c = GetParam();
  std::vector<uint8_t> packet = MakePacket(c.fields);
  // Bytes are changed before the cut, so offsets refer to the whole packet. One case uses both:
  // 0x4F claims a 60-byte header and only 40 bytes are kept.
  for (const auto& [offset, value] : c.set) packet[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
  if (c.keep) packet.resize(c.keep);
  TDecodedPacket out;
  EXPECT_FALSE(DecodePacket(packet, out));
}

const PacketFields kTcp{6, {192, 168, 1, 20}, {93, 184, 216, 34}, 1025, 80, "payload"};
const PacketFields kUdp{17, {192, 168, 1, 20}, {93, 184, 216, 34}, 53, 53, "payload"};
const PacketFields kIcmp{1, {192, 168, 1, 20}, {93, 184, 216, 34}, 8, 0, ""};

// Header lengths count 4-byte units: 0x44 claims 16 bytes, below the minimum of 20, and 0xF0 at
// offset 32 claims 60 where 27 remain after the IP header. A total length of 30 leaves 10 bytes
// for the TCP header, although all 47 were received.
INSTANTIATE_TEST_SUITE_P(
    Packets, RefusesPacket,
    ::testing::Values(BrokenCase{"ShorterThanAnIpHeader", kTcp, 19, {}},
                      BrokenCase{"NotVersion4", kTcp, 0, {{0, 0x65}}},
                      BrokenCase{"HeaderLengthBelow20", kTcp, 0, {{0, 0x44}}},
                      BrokenCase{"HeaderLengthBeyondTheBytes", kTcp, 40, {{0, 0x4F}}},
                      BrokenCase{"TotalLengthShorterThanTheHeader", kTcp, 0, {{2, 0}, {3, 12}}},
                      BrokenCase{"TcpHeaderCutShort", kTcp, 30, {}},
                      BrokenCase{"TotalLengthCutsTheTcpHeader", kTcp, 0, {{2, 0}, {3, 30}}},
                      BrokenCase{"TcpHeaderLengthBelow20", kTcp, 0, {{32, 0x40}}},
                      BrokenCase{"TcpHeaderLengthBeyondTheBytes", kTcp, 0, {{32, 0xF0}}},
                      BrokenCase{"UdpHeaderCutShort", kUdp, 27, {}},
                      BrokenCase{"IcmpHeaderCutShort", kIcmp, 24, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PayloadText, EndsAtTheFirstZeroByteAndNeverPastThePayload) {
  const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd', 'e'};
  EXPECT_EQ(PayloadText(std::span(bytes)), "ab");
  EXPECT_EQ(PayloadText(std::span(bytes).subspan(2)), "");
  // No zero byte: the text stops at the payload's end, not at one beyond it.
  EXPECT_EQ(PayloadText(std::span(bytes).subspan(3)), "cde");
  // The byte after this span is 'e', not a zero, so reading too far would give "cde".
  EXPECT_EQ(PayloadText(std::span(bytes).subspan(3, 2)), "cd");
}

TEST(ProtocolName, NamesTheKnownNumbersOnly) {
  EXPECT_EQ(ProtocolName(0), "IP");
  EXPECT_EQ(ProtocolName(12), "PUP");
  EXPECT_EQ(ProtocolName(22), "IDP");
  EXPECT_EQ(ProtocolName(77), "NP");
  EXPECT_EQ(ProtocolName(255), "RAW");
  EXPECT_EQ(ProtocolName(3), "GGP");
  // A number without a name gives empty text and is no error; a packet of such a protocol still
  // decodes.
  EXPECT_EQ(ProtocolName(4), "");
}

}  // namespace
}  // namespace tw
