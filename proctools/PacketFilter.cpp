#include "proctools/PacketFilter.h"

#include <algorithm>

namespace tw {

namespace {

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string MakeFilterRule(std::string_view mode, std::string_view field, std::string_view value) {
  std::string rule(mode);
  rule.append(field);
  if (field != kContentField) rule.append(value);
  return rule;
}

TPacketFilter::TPacketFilter(std::string rule, std::string content)
    : rule_(std::move(rule)), contentText_(std::move(content)) {
  std::string_view rest = rule_;
  if (StartsWith(rest, kRuleModes[0])) {
    include_ = false;
  } else if (StartsWith(rest, kRuleModes[1])) {
    include_ = true;
  } else {
    return;
  }
  rest.remove_prefix(std::string_view(kRuleModes[include_ ? 1 : 0]).size());
  static constexpr Field kFields[] = {Field::Protocol, Field::SourceAddress, Field::DestAddress,
                                      Field::SourcePort, Field::DestPort, Field::Content};
  for (size_t i = 0; i < std::size(kRuleFields); ++i) {
    if (!StartsWith(rest, kRuleFields[i])) continue;
    rest.remove_prefix(std::string_view(kRuleFields[i]).size());
    // The content rules are the two words alone.
    if (kFields[i] == Field::Content && !rest.empty()) return;
    field_ = kFields[i];
    value_ = rest;
    break;
  }
  lowerContent_ = contentText_;
  std::transform(lowerContent_.begin(), lowerContent_.end(), lowerContent_.begin(), LowerByte);
}

bool TPacketFilter::FilterPacket(const TDecodedPacket& packet, std::span<const uint8_t> payload) const {
  bool matches = false;
  switch (field_) {
    case Field::None: return false;
    case Field::Protocol: matches = packet.proto == value_; break;
    case Field::SourceAddress: matches = packet.sourceIP == value_; break;
    case Field::DestAddress: matches = packet.destIP == value_; break;
    case Field::SourcePort: matches = packet.SourcePort == value_; break;
    case Field::DestPort: matches = packet.DestPort == value_; break;
    case Field::Content: {
      const auto found = std::search(payload.begin(), payload.end(), lowerContent_.begin(), lowerContent_.end(),
                                     [](uint8_t byte, char wanted) { return LowerByte(static_cast<char>(byte)) == wanted; });
      matches = found != payload.end() || lowerContent_.empty();
      break;
    }
  }
  return include_ ? !matches : matches;
}

}  // namespace tw
