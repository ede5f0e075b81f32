#include "proctools/PacketFilter.h"

#include <algorithm>
#include <cstring>

namespace tw {

namespace {

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the payload holds the (lower-case) text in any letter case. The
// first byte is looked for with memchr in both its cases, which skips most
// of a payload at memory speed; only there is the rest compared.
bool ContainsNoCase(std::span<const uint8_t> payload, std::string_view lower) {
  if (lower.empty()) return true;
  if (payload.size() < lower.size()) return false;
  const unsigned char first = static_cast<unsigned char>(lower[0]);
  const unsigned char upper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 'a' + 'A') : first;
  const uint8_t* at = payload.data();
  const uint8_t* const last = payload.data() + (payload.size() - lower.size());
  while (at <= last) {
    const size_t span = static_cast<size_t>(last - at) + 1;
    const auto* a = static_cast<const uint8_t*>(std::memchr(at, first, span));
    const auto* b = upper == first ? nullptr : static_cast<const uint8_t*>(std::memchr(at, upper, span));
    const uint8_t* candidate = !a ? b : (!b ? a : std::min(a, b));
    if (!candidate) return false;
    size_t i = 1;
    while (i < lower.size() && LowerByte(static_cast<char>(candidate[i])) == lower[i]) ++i;
    if (i == lower.size()) return true;
    at = candidate + 1;
  }
  return false;
}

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
    case Field::Content: matches = ContainsNoCase(payload, lowerContent_); break;
  }
  return include_ ? !matches : matches;
}

}  // namespace tw
