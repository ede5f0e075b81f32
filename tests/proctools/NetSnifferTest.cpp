// The net sniffer's logic over the fake capture: the filter rules, the
// 200-row grid and its hex dump, starting and stopping the capture with its
// failures, and saving the packets as a pcap file.
#include "proctools/NetSniffer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "tests/proctools/PacketBuilder.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw {
namespace {

using test::MakePacket;
using test::PacketFields;

// Packets built byte by byte go in through cap_ip1Cap or the fake capture's Deliver, and the
// results are read back as grid cells, hex dumps, error texts or the bytes of a saved file. The
// fixture owns the capture, file system, prompter and clock its sniffer works on, so a test
// arranges a failure in one of those first and then reads the effect from the sniffer. The filter
// and hex dump tests need no sniffer and call their code directly. These two packets differ in
// every field a rule can name, so one rule can tell them apart.
const PacketFields kHttp{6, {192, 168, 1, 20}, {93, 184, 216, 34}, 1025, 80, "GET /Index.HTML"};
const PacketFields kDns{17, {10, 0, 0, 7}, {8, 8, 4, 4}, 5353, 53, "query"};

// ---- Filter -------------------------------------------------------------

struct FilterCase {
  // The rule text joins a mode, a field and the value to compare. For the content field the value
  // is not part of it and travels in the second string.
  const char* rule;
  const char* content;
  // True means the packet is kept, the opposite of what FilterPacket returns.
  bool httpPasses, dnsPasses;
};

class PacketFilterRule : public ::testing::TestWithParam<FilterCase> {};

// Both packets go through the same filter, so a rule is checked for what it drops as well as for
// what it keeps.
TEST_P(PacketFilterRule, LetsThroughTheMatchingPackets) {
  const FilterCase& c = GetParam();
  const TPacketFilter filter(c.rule, c.content);
  for (const auto& [fields, passes] : {std::pair{kHttp, c.httpPasses}, std::pair{kDns, c.dnsPasses}}) {
    const auto packet = MakePacket(fields);
    TDecodedPacket decoded;
    ASSERT_TRUE(DecodePacket(packet, decoded));
    // The decoded sizes cut out the payload: for kHttp 20 + 20 header bytes are skipped and 15
    // bytes remain.
    const auto payload = std::span(packet).subspan(decoded.header_size, decoded.data_size);
    // FilterPacket answers true for a packet to drop, hence the negation. The protocol name in the
    // message tells which of the two packets failed.
    EXPECT_EQ(!filter.FilterPacket(decoded, payload), passes) << decoded.proto;
  }
}

// 排除 drops a packet that matches and 包含 drops one that does not, so the two modes with the same
// value give opposite results. An empty content switches the content rule off: 包含内容 then keeps
// both packets instead of dropping both.
INSTANTIATE_TEST_SUITE_P(Rules, PacketFilterRule,
                         ::testing::Values(FilterCase{"", "", true, true},
                                           FilterCase{"排除协议UDP", "", true, false},
                                           FilterCase{"包含协议UDP", "", false, true},
                                           FilterCase{"排除源地址192.168.1.20", "", false, true},
                                           FilterCase{"包含源地址192.168.1.20", "", true, false},
                                           FilterCase{"排除目的地址8.8.4.4", "", true, false},
                                           FilterCase{"包含目的地址8.8.4.4", "", false, true},
                                           FilterCase{"排除源端口1025", "", false, true},
                                           FilterCase{"包含源端口5353", "", false, true},
                                           FilterCase{"排除目的端口80", "", false, true},
                                           FilterCase{"包含目的端口53", "", false, true},
                                           // Exact text: a prefix of the value is no match.
                                           FilterCase{"包含目的端口5", "", false, false},
                                           // Content: either side's letter case.
                                           FilterCase{"包含内容", "index.html", true, false},
                                           FilterCase{"排除内容", "QUERY", true, false},
                                           FilterCase{"包含内容", "", true, true},
                                           // Not a rule: everything passes.
                                           FilterCase{"包含内容index", "x", true, true},
                                           FilterCase{"显示协议UDP", "", true, true},
                                           FilterCase{"排除", "", true, true}));

// The "aaab" case guards the step back after a mismatch: the match begun at byte 0 fails at byte
// 2, and the real one starts at byte 1, which a search that skipped the bytes already compared
// would miss.
TEST(PacketFilterRule, ContentIsFoundAnywhereInAnyLetterCase) {
  struct Case {
    const char* payload;
    const char* content;
    bool found;
  } cases[] = {
      {"GET /Index.HTML", "index.html", true},  // at the very end
      {"aaab", "AAB", true},                    // after a false start on the same byte
      {"xAyBa", "ab", false},                   // both letters, never side by side
      {"ab", "abc", false},                     // longer than the payload
      {"1:2:3", ":3", true},
      {"", "x", false},
  };
  // The content rule is judged on the payload here, so the decoded fields can keep their defaults.
  const TDecodedPacket packet;
  for (const Case& c : cases) {
    const std::string text = c.payload;
    // The span only borrows the bytes of text, which must live until the filter has run. Its size
    // leaves out the terminating zero.
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(TPacketFilter("包含内容", c.content).FilterPacket(packet, payload), !c.found) << c.payload;
  }
}

// The typed content is left out of the rule text and has to reach the filter separately. Appended
// like the other values, it would make a text such as 包含内容index, which is no rule and drops
// nothing.
TEST(PacketFilterRule, IsMadeFromTheRuleControlsTexts) {
  EXPECT_EQ(MakeFilterRule(kRuleModes[0], kRuleFields[0], "UDP"), "排除协议UDP");
  EXPECT_EQ(MakeFilterRule(kRuleModes[1], kRuleFields[4], "80"), "包含目的端口80");
  EXPECT_EQ(MakeFilterRule(kRuleModes[1], kRuleFields[5], "secret"), "包含内容");
}

// ---- Grid, dump and capture ----------------------------------------------

class NetSnifferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two addresses, so a successful start has two sockets to open. They are also the source
    // addresses of kHttp and kDns.
    capture.SetAddresses({"192.168.1.20", "10.0.0.7"});
    // Each reading moves the clock on by one, which gives packets distinct and predictable times
    // without waiting.
    sniffer.Clock = [this] { return ++clock; };
  }
  std::vector<std::string> Cells(size_t row) {
    std::vector<std::string> cells;
    for (int c = 0; c < TNetSniffer::kColumnCount; ++c) cells.push_back(sniffer.Cell(row, c));
    return cells;
  }
  static std::vector<uint8_t> Numbered(int n) {
    // PacketFields holds only a view of this string, so it must stay alive until MakePacket has
    // copied the bytes.
    const std::string payload = "packet " + std::to_string(n);
    PacketFields fields = kHttp;
    fields.payload = payload;
    return MakePacket(fields);
  }

  // The fakes stand before the sniffer because members are constructed in this order and destroyed
  // in reverse: the sniffer's destructor still needs the capture to close its sockets.
  MemoryPacketCapture capture;
  MemoryFileSystem files;
  test::ScriptedPrompter prompter;
  TNetSniffer sniffer{capture, files, prompter};
  // Microseconds: the first packet gets 1'700'000'000'000'001, which is second 1'700'000'000 and
  // microsecond 1 in a saved file.
  uint64_t clock = 1'700'000'000'000'000;
};

TEST_F(NetSnifferTest, ARowShowsTheSourceAsLocalAndThePayloadUpToItsFirstZero) {
  PacketFields fields = kDns;
  // The explicit length keeps the inner zero and what follows. Built from the bare literal, the
  // string would end after "ab".
  const std::string payload("ab\0cd", 5);
  fields.payload = payload;
  ASSERT_TRUE(sniffer.cap_ip1Cap(MakePacket(fields)));
  // The size cell counts all 5 payload bytes although the text cell stops at the zero after 2.
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"UDP", "10.0.0.7", "5353", "8.8.4.4", "53", "5", "ab"}));
  EXPECT_EQ(sniffer.PacketCount(), 1u);
  EXPECT_EQ(Cells(1), std::vector<std::string>(7));  // the empty row below
}

// A fragment after the first shows which protocol it belongs to and no ports.
TEST_F(NetSnifferTest, ALaterFragmentShowsNoPorts) {
  PacketFields fields = kDns;
  fields.fragmentOffset = 1480;
  ASSERT_TRUE(sniffer.cap_ip1Cap(MakePacket(fields)));
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"UDP fragment", "10.0.0.7", "", "8.8.4.4", "", "5", "query"}));
}

TEST_F(NetSnifferTest, AfterRow200TheGridStartsAgainAndAReusedRowShowsOnlyItsNewPacket) {
  // Packet 1 has a long payload; packet 201, written into the same row, none.
  PacketFields first = kHttp;
  first.payload = "a long payload that must not show again";
  ASSERT_TRUE(sniffer.cap_ip1Cap(MakePacket(first)));
  // These fill rows 1 to 198, which leaves the grid one packet short of starting again.
  for (int n = 2; n <= 199; ++n) ASSERT_TRUE(sniffer.cap_ip1Cap(Numbered(n)));
  EXPECT_EQ(sniffer.PacketCount(), 199u);
  EXPECT_EQ(sniffer.Cell(198, 6), "packet 199");
  ASSERT_TRUE(sniffer.cap_ip1Cap(Numbered(200)));
  // The wrap happens while packet 200 is taken, not when packet 201 arrives: the count drops from
  // 199 to 0 and row 0 is already blank.
  EXPECT_EQ(sniffer.PacketCount(), 0u);
  EXPECT_EQ(Cells(0), std::vector<std::string>(7));
  EXPECT_TRUE(sniffer.StringGrid1Click(0).lines.empty());

  // An empty payload is the hardest case for a reused row, since anything not overwritten would
  // show the long text of packet 1 in the cell or the dump.
  PacketFields empty = kDns;
  empty.payload = "";
  ASSERT_TRUE(sniffer.cap_ip1Cap(MakePacket(empty)));
  EXPECT_EQ(sniffer.PacketCount(), 1u);
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"UDP", "10.0.0.7", "5353", "8.8.4.4", "53", "0", ""}));
  EXPECT_TRUE(sniffer.StringGrid1Click(0).lines.empty());
  EXPECT_EQ(sniffer.StringGrid1Click(0).text, "");
  EXPECT_EQ(Cells(1), std::vector<std::string>(7));
}

TEST_F(NetSnifferTest, FilteredAndUndecodablePacketsWriteNoRow) {
  sniffer.SetFilter("排除协议TCP", "");
  EXPECT_FALSE(sniffer.cap_ip1Cap(MakePacket(kHttp)));
  std::vector<uint8_t> cut = MakePacket(kDns);
  // 25 bytes hold the 20-byte IP header but only 5 of the 8 UDP header bytes, so decoding fails on
  // a packet the filter itself would keep.
  cut.resize(25);
  EXPECT_FALSE(sniffer.cap_ip1Cap(cut));
  EXPECT_EQ(sniffer.PacketCount(), 0u);
  EXPECT_TRUE(sniffer.cap_ip1Cap(MakePacket(kDns)));
}

TEST_F(NetSnifferTest, ClearLeavesTheEmptyRowWithAnEmptyDump) {
  sniffer.cap_ip1Cap(MakePacket(kHttp));
  sniffer.Clear1Click();
  EXPECT_EQ(sniffer.PacketCount(), 0u);
  // Row 0 can still be clicked with no packet in it, and must not bring back the dump of the
  // packet just cleared.
  const THexDump dump = sniffer.StringGrid1Click(0);
  EXPECT_TRUE(dump.lines.empty());
  EXPECT_EQ(dump.text, "");
}

// The 20 in the name is decimal: 0x13 (19) turns into a dot, while 0x14 (20), 0x1F and 0xAB stay
// as they are.
TEST(HexDump, EightBytesALineTheLastPaddedAndBytesBelow20AsDots) {
  const uint8_t bytes[] = {'H', 'i', 0x00, 0x13, 0x14, 0x1F, 0x7E, 0xAB, 'Z', 0x0A};
  const THexDump dump = HexDump(bytes);
  ASSERT_EQ(dump.lines.size(), 2u);
  EXPECT_EQ(dump.lines[0], "48 69 00 13 14 1F 7E AB   |  Hi..\x14\x1F~\xAB");
  EXPECT_EQ(dump.lines[1], "5A 0A                     |  Z.");
  // The short line is padded so that the text columns line up: 2 bytes take 5 characters and 21
  // spaces, 8 bytes take 23 characters and 3 spaces.
  EXPECT_EQ(dump.lines[0].find('|'), dump.lines[1].find('|'));
  EXPECT_EQ(dump.text, "Hi..\x14\x1F~\xABZ.");
  EXPECT_TRUE(HexDump({}).lines.empty());
}

TEST_F(NetSnifferTest, CapturesOnEveryAddressAndPauseReadsButDrops) {
  ASSERT_TRUE(sniffer.StartCapture1Click());
  EXPECT_TRUE(sniffer.Capturing());
  EXPECT_EQ(capture.LiveSockets(), 2);
  EXPECT_TRUE(capture.Deliver(1, MakePacket(kDns)));
  EXPECT_EQ(sniffer.Cell(0, 1), "10.0.0.7");

  // A pause keeps the sockets open and goes on reading: the packet raises PacketsRead to 2 but
  // adds no row. The same call, made again, resumes.
  sniffer.PauseResume1Click();
  EXPECT_TRUE(capture.Deliver(0, MakePacket(kHttp)));
  EXPECT_EQ(sniffer.PacketCount(), 1u);
  EXPECT_EQ(sniffer.PacketsRead(), 2u);
  sniffer.PauseResume1Click();
  capture.Deliver(0, MakePacket(kHttp));
  EXPECT_EQ(sniffer.PacketCount(), 2u);

  // The error number and its text run together without a space, and the sniffer must record the
  // message unchanged.
  capture.FailNextRead(0, "10054An existing connection was forcibly closed by the remote host.");
  capture.Deliver(0, MakePacket(kHttp));
  EXPECT_EQ(sniffer.Errors().back(), "10054An existing connection was forcibly closed by the remote host.");
  EXPECT_EQ(sniffer.PacketCount(), 2u);  // the failed read wrote no row
  // A failed read is only recorded in Errors; it opens no message box.
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(NetSnifferTest, StartingTwiceOpensNoSecondSetAndStoppingClosesEachSocketOnce) {
  ASSERT_TRUE(sniffer.StartCapture1Click());
  ASSERT_TRUE(sniffer.StartCapture1Click());
  EXPECT_EQ(capture.LiveSockets(), 2);
  // The second start replaces the first set: 2 addresses times 2 starts make 4 sockets, of which 2
  // are still live, while the library is started once.
  EXPECT_EQ(capture.SocketsMade(), 4);
  EXPECT_EQ(capture.Startups(), 1);
  sniffer.StopCapture1Click();
  sniffer.StopCapture1Click();
  EXPECT_EQ(capture.LiveSockets(), 0);
  EXPECT_FALSE(sniffer.Capturing());
  // A packet after the stop reaches no socket; the grid keeps its rows.
  EXPECT_FALSE(capture.Deliver(0, MakePacket(kHttp)));
  // Pausing needs a running capture.
  sniffer.PauseResume1Click();
  EXPECT_FALSE(sniffer.Paused());
}

TEST_F(NetSnifferTest, WhenNoSocketOpensTheUserIsToldWhyAndNothingIsLeftOpen) {
  struct Case {
    const char* name;
    // Runs after the two default addresses are set, so a case can take them away again.
    std::function<void(MemoryPacketCapture&)> arrange;
    std::string told;
  };
  const Case cases[] = {
      {"library", [](MemoryPacketCapture& c) { c.FailStartup("Unable to register ws2_32.dll"); },
       "Unable to register ws2_32.dll"},
      {"no address", [](MemoryPacketCapture& c) { c.SetAddresses({}); }, "没有找到可绑定的IP!"},
      // As under Wine: the switch to receive-all is refused on every address.
      {"receive-all",
       [](MemoryPacketCapture& c) {
         // Every address has to fail here, because one that opens is enough for the start to
         // succeed. The message then has a line for each, with the failed step, number and text.
         for (const char* address : {"192.168.1.20", "10.0.0.7"})
           c.FailOpen(address, {"receive-all", 10045, "The attempted operation is not supported."});
       },
       "Cannot capture on any local address:\r\n"
       "192.168.1.20: receive-all: 10045The attempted operation is not supported.\r\n"
       "10.0.0.7: receive-all: 10045The attempted operation is not supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh fakes for each case keep an arranged failure or a recorded box from reaching the next
    // one.
    MemoryPacketCapture failing;
    failing.SetAddresses({"192.168.1.20", "10.0.0.7"});
    c.arrange(failing);
    test::ScriptedPrompter told;
    TNetSniffer s(failing, files, told);
    EXPECT_FALSE(s.StartCapture1Click());
    EXPECT_FALSE(s.Capturing());
    // A socket already made for an address must be closed again when a later step on it fails.
    EXPECT_EQ(failing.LiveSockets(), 0);
    ASSERT_EQ(told.Texts(), std::vector<std::string>{c.told});
    EXPECT_EQ(told.boxes[0].caption, "Net Sniffer");
  }
}

TEST_F(NetSnifferTest, OneRefusedAddressLeavesTheOthersCapturing) {
  // With one address left the start succeeds, so the refusal goes to Errors, prefixed by the
  // address and the step, and no box opens.
  capture.FailOpen("10.0.0.7", {"bind", 10049, "The requested address is not valid in its context."});
  ASSERT_TRUE(sniffer.StartCapture1Click());
  EXPECT_EQ(capture.LiveSockets(), 1);
  EXPECT_EQ(sniffer.Errors(),
            std::vector<std::string>{"10.0.0.7: bind: 10049The requested address is not valid in its context."});
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(NetSnifferTest, DestroyingTheSnifferClosesItsSocketsAndStopsTheNotifications) {
  {
    // The capture outlives this sniffer, which is destroyed without a stop call. A socket left
    // open could still deliver to an object that is gone.
    TNetSniffer other(capture, files, prompter);
    ASSERT_TRUE(other.StartCapture1Click());
  }
  EXPECT_EQ(capture.LiveSockets(), 0);
}

// ---- pcap -----------------------------------------------------------------

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Goes from the highest byte down, so D4 C3 B2 A1 gives 0xA1B2C3D4 on any machine. The cast
  // keeps bytes from 0x80 up from being sign-extended over the others.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

TEST_F(NetSnifferTest, SaveCaptureWritesAPcapFileOfTheGridsPackets) {
  const auto http = MakePacket(kHttp);
  std::vector<uint8_t> dns = MakePacket(kDns);
  sniffer.cap_ip1Cap(http);
  dns.resize(dns.size() + 6, 0);  // link padding is not saved
  sniffer.cap_ip1Cap(dns);
  files.CreateFolder("C:\\Captures");
  // The answer is queued before the click, because the dialog takes it from the script during the
  // call.
  prompter.SaveFile("C:\\Captures\\net.pcap");
  sniffer.SaveCapture1Click();
  EXPECT_EQ(prompter.saveRequests.at(0).defaultName, "capture.pcap");

  const auto bytes = files.FileBytes("C:\\Captures\\net.pcap");
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 24u);
  EXPECT_EQ(Le32(*bytes, 0), 0xA1B2C3D4u);
  // Two 16-bit fields read as one number: major version 2 in the low half, minor version 4 in the
  // high half.
  EXPECT_EQ(Le32(*bytes, 4), 0x00040002u);  // version 2.4
  EXPECT_EQ(Le32(*bytes, 16), 65535u);
  EXPECT_EQ(Le32(*bytes, 20), 101u);  // raw IP
  // The records, one after another, fill the file exactly.
  std::vector<std::string> records;
  std::vector<uint32_t> micros;
  size_t at = 24;
  // A record is 16 bytes of seconds, microseconds, stored and original length, then the packet.
  // Here 24 + 16 + 55 = 95 and 95 + 16 + 33 = 144, the file's size.
  while (at + 16 <= bytes->size()) {
    const uint32_t stored = Le32(*bytes, at + 8);
    EXPECT_EQ(stored, Le32(*bytes, at + 12));
    micros.push_back(Le32(*bytes, at + 4));
    // Checked before the copy, since substr would silently shorten a record that runs past the
    // end.
    ASSERT_LE(at + 16 + stored, bytes->size());
    records.push_back(bytes->substr(at + 16, stored));
    at += 16 + stored;
  }
  // Catches a tail of fewer than 16 bytes, which the loop would leave unread.
  EXPECT_EQ(at, bytes->size());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], std::string(http.begin(), http.end()));
  EXPECT_EQ(records[1], std::string(dns.begin(), dns.end() - 6));
  // The clock was read once for each packet as it arrived, so the times are those of the capture
  // and not of the save.
  EXPECT_EQ(micros, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Le32(*bytes, 24), static_cast<uint32_t>(1'700'000'000));
}

// The payloads of a saved capture's records, in the file's order.
std::vector<std::string> SavedPayloads(const std::string& bytes) {
  std::vector<std::string> payloads;
  for (size_t at = 24; at + 16 <= bytes.size();) {
    const uint32_t stored = Le32(bytes, at + 8);
    if (at + 16 + stored > bytes.size()) break;
    payloads.push_back(bytes.substr(at + 16 + 40, stored - 40));  // after the IP and TCP headers
    at += 16 + stored;
  }
  return payloads;
}

// The save holds every packet since the start, not the grid's round, until
// the budget is spent; then the oldest go, and the save says so.
TEST_F(NetSnifferTest, SaveCaptureWritesEveryPacketSinceTheStartWithinItsBudget) {
  // Packets of one size: "packet 0001" on.
  auto payload = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "packet %04d", n);
    return std::string(text);
  };
  auto numbered = [&](int n) {
    const std::string text = payload(n);
    PacketFields fields = kHttp;
    fields.payload = text;
    return MakePacket(fields);
  };
  auto expected = [&](int from, int to) {
    std::vector<std::string> payloads;
    for (int n = from; n <= to; ++n) payloads.push_back(payload(n));
    return payloads;
  };
  ASSERT_TRUE(sniffer.StartCapture1Click());
  for (int n = 1; n <= 450; ++n) ASSERT_TRUE(capture.Deliver(0, numbered(n)));
  EXPECT_EQ(sniffer.PacketCount(), 50u);  // the grid's third round
  prompter.SaveFile("C:\\all.pcap");
  sniffer.SaveCapture1Click();
  EXPECT_EQ(SavedPayloads(files.FileBytes("C:\\all.pcap").value_or("")), expected(1, 450));
  EXPECT_TRUE(prompter.boxes.empty());

  // A new start keeps only its own packets, and at most 100 of these.
  const size_t cost = numbered(1).size() + kCapturedPacketOverhead;
  sniffer.CaptureBudget = 100 * cost + cost / 2;
  ASSERT_TRUE(sniffer.StartCapture1Click());
  for (int n = 1; n <= 450; ++n) ASSERT_TRUE(capture.Deliver(0, numbered(n)));
  EXPECT_EQ(sniffer.CapturedCount(), 100u);
  prompter.SaveFile("C:\\newest.pcap");
  sniffer.SaveCapture1Click();
  EXPECT_EQ(SavedPayloads(files.FileBytes("C:\\newest.pcap").value_or("")), expected(351, 450));
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "The capture keeps at most " + std::to_string(sniffer.CaptureBudget) +
                                        " bytes of packets: the oldest 350 packets were dropped, and the file holds "
                                        "the newest 100.");
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(NetSnifferTest, ASaveThatCannotBeWrittenIsToldAndLeavesTheOldFile) {
  sniffer.cap_ip1Cap(MakePacket(kHttp));
  files.PutFile("C:\\Captures\\old.pcap", "old");
  files.HoldOpen("C:\\Captures\\old.pcap");
  prompter.SaveFile("C:\\Captures\\old.pcap");
  prompter.SaveFile("C:\\No Such Folder\\net.pcap");
  prompter.SaveFile(std::nullopt);  // cancelled: nothing is written or told
  // The three clicks take the queued answers in order: the file held open, the missing folder, the
  // cancelled dialog. Only the first two may open a box.
  sniffer.SaveCapture1Click();
  sniffer.SaveCapture1Click();
  sniffer.SaveCapture1Click();
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_NE(prompter.boxes[0].text.find("old.pcap"), std::string::npos);
  EXPECT_EQ(files.FileBytes("C:\\Captures\\old.pcap"), "old");
  // A failed save must not leave a temporary file beside the old one either.
  EXPECT_EQ(files.FindFiles("C:\\Captures\\*.tmp").size(), 0u);
  EXPECT_FALSE(files.FileExists("C:\\No Such Folder\\net.pcap"));

  sniffer.Clear1Click();
  sniffer.SaveCapture1Click();  // nothing to save: told, no dialog
  EXPECT_EQ(prompter.boxes.back().text, "There are no packets to save.");
  EXPECT_TRUE(prompter.Spent());
}

}  // namespace
}  // namespace tw
