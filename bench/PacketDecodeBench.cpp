// Speed of the net sniffer's packet path on a mix of TCP, UDP and ICMP
// packets: decode + filter alone (the goal: at least 1,000,000 packets a
// second), and the whole path into the 200-row grid (decode, filter, row
// texts and the packet's copy). Prints packets per second and the ratio to
// the goal, measured in the same run.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "proctools/NetSniffer.h"
#include "tests/proctools/PacketBuilder.h"
#include "tests/support/SilentPrompter.h"

namespace {

constexpr double kGoal = 1'000'000.0;

std::vector<std::vector<uint8_t>> Mix() {
  std::vector<std::vector<uint8_t>> packets;
  const std::string body(600, 'x');
  const std::string request = "GET /index.html HTTP/1.1\r\nHost: example.com\r\n\r\n";
  for (int i = 0; i < 64; ++i) {
    tw::test::PacketFields fields;
    switch (i % 4) {
      case 0: fields = {6, {192, 168, 1, 20}, {93, 184, 216, 34}, static_cast<uint16_t>(1025 + i), 80, request}; break;
      case 1: fields = {6, {93, 184, 216, 34}, {192, 168, 1, 20}, 443, static_cast<uint16_t>(50000 + i), body, 0, 12}; break;
      case 2: fields = {17, {10, 0, 0, 7}, {8, 8, 4, 4}, static_cast<uint16_t>(5000 + i), 53, "query"}; break;
      default: fields = {1, {192, 168, 1, 20}, {192, 168, 1, 1}, 8, 0, "ping data"}; break;
    }
    packets.push_back(tw::test::MakePacket(fields));
  }
  return packets;
}

template <class Work>
double PacketsPerSecond(const std::vector<std::vector<uint8_t>>& packets, Work work) {
  using Clock = std::chrono::steady_clock;
  long count = 0;
  const auto start = Clock::now();
  auto now = start;
  while (now - start < std::chrono::milliseconds(800)) {
    for (int round = 0; round < 1000; ++round)
      for (const auto& packet : packets) {
        work(packet);
        ++count;
      }
    now = Clock::now();
  }
  return static_cast<double>(count) / std::chrono::duration<double>(now - start).count();
}

void Report(const char* what, double rate) {
  std::printf("%-34s %12.0f packets/s   %.2fx the goal of %.0f/s\n", what, rate, rate / kGoal, kGoal);
}

}  // namespace

int main() {
  const auto packets = Mix();
  const tw::TPacketFilter filter("排除协议UDP", "");
  const tw::TPacketFilter content("包含内容", "host: EXAMPLE");
  tw::TDecodedPacket decoded;
  long kept = 0;
  const auto decodeAndFilter = [&](const tw::TPacketFilter& rule) {
    return [&](const std::vector<uint8_t>& packet) {
      if (!tw::DecodePacket(packet, decoded)) return;
      const auto payload = std::span(packet).subspan(decoded.header_size, decoded.data_size);
      if (!rule.FilterPacket(decoded, payload)) ++kept;
    };
  };
  Report("decode + protocol filter", PacketsPerSecond(packets, decodeAndFilter(filter)));
  Report("decode + content filter", PacketsPerSecond(packets, decodeAndFilter(content)));

  tw::MemoryPacketCapture capture;
  tw::MemoryFileSystem files;
  tw::test::SilentPrompter prompter;
  tw::TNetSniffer sniffer(capture, files, prompter);
  sniffer.Clock = [] { return uint64_t{0}; };
  Report("decode + filter + grid row", PacketsPerSecond(packets, [&](const std::vector<uint8_t>& packet) {
           sniffer.cap_ip1Cap(packet);
         }));
  std::printf("(%ld packets passed the filters)\n", kept);
  return 0;
}
