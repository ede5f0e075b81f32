// The net sniffer's packet path over arbitrary received bytes: decoding, the
// filter (with a content rule, which reads the whole payload), the row's
// text and the hex dump. Besides memory errors, checks that what is decoded
// lies within the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "proctools/NetSniffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> packet(data, size);
  tw::TDecodedPacket decoded;
  if (!tw::DecodePacket(packet, decoded)) return 0;
  if (decoded.header_size < 20 || decoded.header_size > size || decoded.data_size > size - decoded.header_size)
    std::abort();
  const auto payload = packet.subspan(decoded.header_size, decoded.data_size);
  static const tw::TPacketFilter filter("包含内容", "GET");
  filter.FilterPacket(decoded, payload);
  if (tw::PayloadText(payload).size() > payload.size()) std::abort();
  const tw::THexDump dump = tw::HexDump(payload);
  if (dump.lines.size() != (payload.size() + 7) / 8 || dump.text.size() != payload.size()) std::abort();
  return 0;
}
