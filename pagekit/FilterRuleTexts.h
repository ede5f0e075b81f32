#pragma once
// The texts of a packet-filter rule's two drop-down lists: the net sniffer's
// filter reads its rules in these words, and the startup item dialog carries
// the same lists on its hidden page.
#include <string_view>

namespace tw {

// The rule's field and mode, in the order the rule controls list them.
inline constexpr const char* kRuleFields[] = {"协议", "源地址", "目的地址", "源端口", "目的端口", "内容"};
inline constexpr const char* kRuleModes[] = {"排除", "包含"};
inline constexpr std::string_view kContentField = "内容";

}  // namespace tw
