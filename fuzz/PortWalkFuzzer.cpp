// The SNMP agent's answers are another program's: it may answer out of
// order, leave a table between two columns, shrink it, or fail half-way.
// Whatever it says, each row of a walk is one connection: its state came
// under that row's index, and every other field is either what the agent
// said under the same index or what the index itself holds; there are no
// more rows than indexes with a state. An agent that goes back has the table
// walked again, and the last walk's answers count. The input scripts the
// agent, three to eleven bytes an answer.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "platform/NetTables.h"
#include "proctools/ActivePorts.h"

namespace {

using tw::MibOid;

class ScriptedAgent final : public tw::NetTables {
 public:
  ScriptedAgent(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

  bool StartMib() override { return true; }
  std::optional<tw::MibAnswer> MibGetNext(const MibOid& asked) override {
    if (at_ == end_) return tw::MibAnswer{2, {asked, {}}};  // past the last object
    const uint8_t kind = Take();
    if (kind == 0xFF) return std::nullopt;  // the request failed
    tw::MibAnswer answer;
    if (kind == 0xFE) answer.errorStatus = 5;
    // Usually the next column or row in order; sometimes anything.
    const bool tcp = asked.size() > 7 && asked[6] == 6;
    answer.object.name = tcp ? tw::kTcpConnEntry : tw::kUdpEntry;
    // A walk starts at the table's entry and a column 0: the rows come from
    // the last walk, so only its answers count.
    MibOid start = answer.object.name;
    start.push_back(0);
    if (asked == start) answers_.clear();
    answer.object.name.push_back(1 + kind % 6);  // a column, 6 being none of the table's
    const size_t indexLength = (kind & 0x40) ? Take() % 12 : (tcp ? 10 : 5);
    for (size_t i = 0; i < indexLength; ++i) {
      const uint8_t part = Take();
      answer.object.name.push_back(part < 250 ? part : 250u + (part - 250u) * 20000u);
    }
    switch (Take() % 4) {
      case 0: answer.object.value = {tw::MibType::Integer, static_cast<int8_t>(Take()) * 1000LL, {}}; break;
      case 1: answer.object.value = {tw::MibType::Integer, Take(), {}}; break;
      case 2: answer.object.value = {tw::MibType::IpAddress, 0, {Take(), Take(), Take(), Take()}}; break;
      default: answer.object.value = {tw::MibType::Other, 0, {}}; break;
    }
    // A walk takes only an answer that moves on past what it asked.
    if (answer.errorStatus == 0 && answer.object.name > asked) answers_.push_back(answer.object);
    return answer;
  }
  std::optional<std::vector<tw::TcpConnectionRow>> TcpConnections() override { return std::nullopt; }
  std::optional<std::vector<tw::UdpListenerRow>> UdpListeners() override { return std::nullopt; }

  // What was said under an index, column by column, in answers a walk takes.
  std::map<MibOid, std::map<uint32_t, tw::MibValue>> Said(const MibOid& entry) const {
    std::map<MibOid, std::map<uint32_t, tw::MibValue>> said;
    for (const tw::MibObject& object : answers_) {
      if (object.name.size() <= entry.size() || !std::equal(entry.begin(), entry.end(), object.name.begin())) continue;
      said[MibOid(object.name.begin() + static_cast<std::ptrdiff_t>(entry.size()) + 1, object.name.end())]
          [object.name[entry.size()]] = object.value;
    }
    return said;
  }

 private:
  uint8_t Take() { return at_ == end_ ? 0 : *at_++; }
  const uint8_t* at_;
  const uint8_t* end_;
  std::vector<tw::MibObject> answers_;
};

// A field is the agent's value under the index when it gave a usable one,
// else the index's own component(s) from `at`.
bool AddressFits(const tw::Ipv4Address& field, const std::map<uint32_t, tw::MibValue>& said, uint32_t column,
                 const MibOid& index, size_t at) {
  const auto it = said.find(column);
  if (it != said.end() && it->second.type == tw::MibType::IpAddress && it->second.bytes.size() == 4)
    return std::equal(field.begin(), field.end(), it->second.bytes.begin());
  if (index.size() < at + 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (index[at + i] != field[i]) return false;
  return true;
}

bool PortFits(uint16_t field, const std::map<uint32_t, tw::MibValue>& said, uint32_t column, const MibOid& index,
              size_t at) {
  const auto it = said.find(column);
  if (it != said.end() && it->second.type == tw::MibType::Integer && it->second.integer >= 0 &&
      it->second.integer <= 65535)
    return field == it->second.integer;
  return index.size() > at && index[at] == field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    ScriptedAgent agent(data, size);
    const auto rows = tw::WalkTcpTable(agent);
    if (rows) {
      const auto said = agent.Said(tw::kTcpConnEntry);
      size_t withState = 0;
      for (const auto& [index, columns] : said)
        withState += columns.count(1) && columns.at(1).type == tw::MibType::Integer;
      if (rows->size() > withState) std::abort();
      for (const tw::TcpConnectionRow& row : *rows) {
        // The row's index: one whose state the agent gave and all of whose fields fit.
        bool found = false;
        for (const auto& [index, columns] : said) {
          const auto state = columns.find(1);
          if (state == columns.end() || state->second.type != tw::MibType::Integer) continue;
          const int64_t value = state->second.integer;
          // The agent's numbering, in the IP Helper tables' (they differ).
          const uint32_t expected =
              value >= 0 && value <= 0xFFFFFFFFLL ? tw::TcpStateOfConnState(static_cast<uint32_t>(value)) : 0xFFFFFFFFu;
          if (row.state == expected && AddressFits(row.localAddress, columns, 2, index, 0) &&
              PortFits(row.localPort, columns, 3, index, 4) && AddressFits(row.remoteAddress, columns, 4, index, 5) &&
              PortFits(row.remotePort, columns, 5, index, 9)) {
            found = true;
            break;
          }
        }
        if (!found) std::abort();
      }
    }
  }
  ScriptedAgent agent(data, size);
  const auto rows = tw::WalkUdpTable(agent);
  if (!rows) return 0;
  const auto said = agent.Said(tw::kUdpEntry);
  size_t listed = 0;
  for (const auto& [index, columns] : said) listed += columns.count(1);
  if (rows->size() > listed) std::abort();
  for (const tw::UdpListenerRow& row : *rows) {
    bool found = false;
    for (const auto& [index, columns] : said) {
      if (!columns.count(1)) continue;
      if (AddressFits(row.localAddress, columns, 1, index, 0) && PortFits(row.localPort, columns, 2, index, 4)) {
        found = true;
        break;
      }
    }
    if (!found) std::abort();
  }
  return 0;
}
