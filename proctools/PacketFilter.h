#pragma once
// The net sniffer's packet filter. A rule is a mode ("排除" exclude, "包含"
// include) followed by a field ("协议" protocol, "源地址" source address,
// "目的地址" destination address, "源端口" source port, "目的端口"
// destination port) and the value compared exactly with the packet's text,
// without a separator: "排除协议UDP" hides UDP, "包含目的端口80" shows only
// packets to port 80. The content rules "包含内容" and "排除内容" take their
// text apart from the rule and look for it in the payload, without regard to
// letter case (one character per byte). An empty rule, or one of no known
// form, lets every packet pass.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pagekit/FilterRuleTexts.h"
#include "proctools/PacketDecoder.h"

namespace tw {

// The rule a mode and a field make with a value; the content field takes no
// value in its rule (the value is its content text).
std::string MakeFilterRule(std::string_view mode, std::string_view field, std::string_view value);

class TPacketFilter {
 public:
  TPacketFilter() = default;
  TPacketFilter(std::string rule, std::string content);

  const std::string& Rule() const { return rule_; }
  const std::string& Content() const { return contentText_; }
  // True when the packet is to be left out.
  bool FilterPacket(const TDecodedPacket& packet, std::span<const uint8_t> payload) const;

 private:
  enum class Field { None, Protocol, SourceAddress, DestAddress, SourcePort, DestPort, Content };
  std::string rule_, contentText_;
  Field field_ = Field::None;
  bool include_ = false;
  std::string value_;
  std::string lowerContent_;
};

}  // namespace tw
