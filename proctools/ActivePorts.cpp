#include "proctools/ActivePorts.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace tw {

namespace {

// The columns of a row, by the tables' numbering.
enum TcpColumn : uint32_t { kState = 1, kLocalAddress, kLocalPort, kRemoteAddress, kRemotePort };
enum UdpColumn : uint32_t { kUdpLocalAddress = 1, kUdpLocalPort };

constexpr Ipv4Address kAnyAddress{0, 0, 0, 0};
constexpr Ipv4Address kLoopbackAddress{127, 0, 0, 1};

enum class Walked { Failed, Done, WentBack };

// Calls `cell(column, index, value)` for every object of the table, in the
// agent's order. Failed when a request failed; WentBack when the agent
// answered with a name not past the one asked (it answers from the live
// table, and one that changes under it can send it back): the walk ends
// there, as one that does not move on would go on for ever.
template <class Cell>
Walked WalkTableOnce(NetTables& tables, const MibOid& entry, Cell&& cell) {
  MibOid name = entry;
  name.push_back(0);
  for (;;) {
    const std::optional<MibAnswer> answer = tables.MibGetNext(name);
    if (!answer) return Walked::Failed;
    const MibOid& next = answer->object.name;
    if (answer->errorStatus != 0 || next.size() <= entry.size() || !std::equal(entry.begin(), entry.end(), next.begin()))
      return Walked::Done;
    if (next <= name) return Walked::WentBack;
    name = next;
    const uint32_t column = name[entry.size()];
    cell(column, MibOid(name.begin() + static_cast<std::ptrdiff_t>(entry.size()) + 1, name.end()), answer->object.value);
  }
}

// A walk that went back missed the rest of the table: the table is walked
// again, twice at most, each time into a fresh collection (`restart`), and
// the last walk's rows are kept. False when a request failed.
template <class Restart, class Cell>
bool WalkTable(NetTables& tables, const MibOid& entry, Restart&& restart, Cell&& cell) {
  for (int walk = 0; walk < 3; ++walk) {
    restart();
    const Walked walked = WalkTableOnce(tables, entry, cell);
    if (walked == Walked::Failed) return false;
    if (walked == Walked::Done) return true;
  }
  return true;
}

std::optional<Ipv4Address> AddressValue(const MibValue& value) {
  if (value.type != MibType::IpAddress || value.bytes.size() != 4) return std::nullopt;
  return Ipv4Address{value.bytes[0], value.bytes[1], value.bytes[2], value.bytes[3]};
}

std::optional<uint16_t> PortValue(const MibValue& value) {
  if (value.type != MibType::Integer || value.integer < 0 || value.integer > 65535) return std::nullopt;
  return static_cast<uint16_t>(value.integer);
}

// An address or a port inside a row's index, from component `at` on.
std::optional<Ipv4Address> AddressInIndex(const MibOid& index, size_t at) {
  if (index.size() < at + 4) return std::nullopt;
  Ipv4Address address{};
  for (size_t i = 0; i < 4; ++i) {
    if (index[at + i] > 255) return std::nullopt;
    address[i] = static_cast<uint8_t>(index[at + i]);
  }
  return address;
}

std::optional<uint16_t> PortInIndex(const MibOid& index, size_t at) {
  if (index.size() <= at || index[at] > 65535) return std::nullopt;
  return static_cast<uint16_t>(index[at]);
}

// Rows collected under their index, in the order their first column gave them.
template <class Row>
struct Collected {
  struct Entry {
    MibOid index;
    Row row;
    std::optional<Ipv4Address> addresses[2];
    std::optional<uint16_t> ports[2];
  };
  std::vector<Entry> entries;
  std::map<MibOid, size_t> byIndex;

  Entry& Add(const MibOid& index) {
    const auto [it, added] = byIndex.emplace(index, entries.size());
    if (added) entries.push_back(Entry{index, {}, {}, {}});
    return entries[it->second];
  }
  Entry* Find(const MibOid& index) {
    const auto it = byIndex.find(index);
    return it == byIndex.end() ? nullptr : &entries[it->second];
  }
};

std::string Dotted(const Ipv4Address& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

using Endpoints = std::tuple<Ipv4Address, uint16_t, Ipv4Address, uint16_t>;

// The table the page lists: the agent's, unless it could not give one or
// holds none while the IP Helper table has rows.
template <class Row>
std::optional<std::vector<Row>> Choose(std::optional<std::vector<Row>> walked,
                                       const std::optional<std::vector<Row>>& helper) {
  if (walked && !(walked->empty() && helper && !helper->empty())) return walked;
  return helper;
}

}  // namespace

std::string TcpStateText(int64_t state) {
  static constexpr std::array<const char*, 12> kTexts = {
      "UNKNOWN",    "FINISHED", "LISTENING",  "SYN_SENT", "SEN_RECEIVED", "ESTABLISHED",
      "FIN_WAIT",   "FIN_WAIT2", "CLOSE_WAIT", "CLOSING",  "LAST_ACK",     "TIME_WAIT",
  };
  if (state < 0 || state >= static_cast<int64_t>(kTexts.size())) return {};
  return kTexts[static_cast<size_t>(state)];
}

std::optional<std::vector<TcpConnectionRow>> WalkTcpTable(NetTables& tables) {
  Collected<TcpConnectionRow> collected;
  const auto restart = [&] { collected = {}; };
  const bool walked = WalkTable(tables, kTcpConnEntry, restart, [&](uint32_t column, const MibOid& index,
                                                                    const MibValue& value) {
    if (column == kState) {
      if (value.type != MibType::Integer) return;
      collected.Add(index).row.state = value.integer >= 0 && value.integer <= 0xFFFFFFFFLL
                                           ? TcpStateOfConnState(static_cast<uint32_t>(value.integer))
                                           : 0xFFFFFFFFu;
      return;
    }
    auto* entry = collected.Find(index);
    if (!entry) return;
    switch (column) {
      case kLocalAddress: entry->addresses[0] = AddressValue(value); break;
      case kLocalPort: entry->ports[0] = PortValue(value); break;
      case kRemoteAddress: entry->addresses[1] = AddressValue(value); break;
      case kRemotePort: entry->ports[1] = PortValue(value); break;
      default: break;
    }
  });
  if (!walked) return std::nullopt;
  std::vector<TcpConnectionRow> rows;
  for (auto& entry : collected.entries) {
    // The index is local address, local port, remote address, remote port.
    const auto local = entry.addresses[0] ? entry.addresses[0] : AddressInIndex(entry.index, 0);
    const auto localPort = entry.ports[0] ? entry.ports[0] : PortInIndex(entry.index, 4);
    const auto remote = entry.addresses[1] ? entry.addresses[1] : AddressInIndex(entry.index, 5);
    const auto remotePort = entry.ports[1] ? entry.ports[1] : PortInIndex(entry.index, 9);
    if (!local || !localPort || !remote || !remotePort) continue;
    rows.push_back({entry.row.state, *local, *localPort, *remote, *remotePort, 0});
  }
  return rows;
}

std::optional<std::vector<UdpListenerRow>> WalkUdpTable(NetTables& tables) {
  Collected<UdpListenerRow> collected;
  const auto restart = [&] { collected = {}; };
  const bool walked = WalkTable(tables, kUdpEntry, restart, [&](uint32_t column, const MibOid& index,
                                                                const MibValue& value) {
    if (column == kUdpLocalAddress) {
      collected.Add(index).addresses[0] = AddressValue(value);
      return;
    }
    if (column != kUdpLocalPort) return;
    if (auto* entry = collected.Find(index)) entry->ports[0] = PortValue(value);
  });
  if (!walked) return std::nullopt;
  std::vector<UdpListenerRow> rows;
  for (auto& entry : collected.entries) {
    // The index is local address, local port.
    const auto local = entry.addresses[0] ? entry.addresses[0] : AddressInIndex(entry.index, 0);
    const auto port = entry.ports[0] ? entry.ports[0] : PortInIndex(entry.index, 4);
    if (!local || !port) continue;
    rows.push_back({*local, *port, 0});
  }
  return rows;
}

TActivePorts::TActivePorts(NetTables& tables, NameLookup& names, Processes& processes, const SignatureTable& portDb,
                           std::function<void()> namesArrived)
    : tables_(tables),
      names_(names),
      processes_(processes),
      portDb_(portDb),
      hostNames_(names, std::move(namesArrived)) {}

void TActivePorts::ListActivePorts() {
  if (busy_) return;
  busy_ = true;
  struct Done {
    bool& busy;
    ~Done() { busy = false; }
  } done{busy_};

  const bool agent = tables_.StartMib();
  const auto helperTcp = tables_.TcpConnections();
  auto tcp = Choose(agent ? WalkTcpTable(tables_) : std::nullopt, helperTcp);
  if (!tcp) return;
  const auto helperUdp = tables_.UdpListeners();
  auto udp = Choose(agent ? WalkUdpTable(tables_) : std::nullopt, helperUdp);

  // The agent names no owners: the IP Helper row of the same socket does.
  if (helperTcp) {
    std::map<Endpoints, uint32_t> owners;
    for (const auto& row : *helperTcp)
      owners[{row.localAddress, row.localPort, row.remoteAddress, row.remotePort}] = row.owningProcess;
    for (auto& row : *tcp) {
      const auto found = owners.find({row.localAddress, row.localPort, row.remoteAddress, row.remotePort});
      if (found != owners.end() && !row.owningProcess) row.owningProcess = found->second;
    }
  }
  if (udp && helperUdp) {
    std::map<std::pair<Ipv4Address, uint16_t>, uint32_t> owners;
    for (const auto& row : *helperUdp) owners[{row.localAddress, row.localPort}] = row.owningProcess;
    for (auto& row : *udp) {
      const auto found = owners.find({row.localAddress, row.localPort});
      if (found != owners.end() && !row.owningProcess) row.owningProcess = found->second;
    }
  }
  std::map<uint32_t, std::string> processNames;
  const bool anyOwner = std::any_of(tcp->begin(), tcp->end(), [](const auto& r) { return r.owningProcess != 0; }) ||
                        (udp && std::any_of(udp->begin(), udp->end(), [](const auto& r) { return r.owningProcess != 0; }));
  if (anyOwner) {
    for (const ProcessEntry& process : processes_.Snapshot()) {
      // A bare name on Windows NT and later, a full path on Windows 95/98/Me.
      const size_t slash = process.exeFile.find_last_of('\\');
      processNames[process.processId] = slash == std::string::npos ? process.exeFile : process.exeFile.substr(slash + 1);
    }
  }

  PortList.clear();
  for (const TcpConnectionRow& connection : *tcp) {
    TPortRow row;
    row.Protocol = "TCP";
    row.Port = ServiceText(connection.localPort, "tcp");
    row.Remote = connection.remoteAddress;
    SetAddressText(row);
    if (connection.state != kTcpStateListening) row.RemotePort = ServiceText(connection.remotePort, "tcp");
    row.State = TcpStateText(connection.state);
    row.Description = kPortDescriptionPrefix + ClassifyName("TCP" + row.Port, portDb_);
    row.Owner = OwnerText(connection.owningProcess, processNames);
    PortList.push_back(std::move(row));
  }
  if (!udp) return;
  for (const UdpListenerRow& listener : *udp) {
    TPortRow row;
    row.Protocol = "UDP";
    row.Port = ServiceText(listener.localPort, "udp");
    row.RemoteAddress = "*.*.*.*: *";
    row.RemotePort = "*";
    row.Description = kPortDescriptionPrefix + ClassifyName("UDP" + row.Port, portDb_);
    row.Owner = OwnerText(listener.owningProcess, processNames);
    PortList.push_back(std::move(row));
  }
}

bool TActivePorts::ApplyHostNames() {
  bool changed = false;
  for (TPortRow& row : PortList) {
    if (!row.AwaitsHostName) continue;
    const std::string before = row.RemoteAddress;
    SetAddressText(row);
    changed = changed || row.RemoteAddress != before;
  }
  return changed;
}

void TActivePorts::PortListColumnClick(const TextCollation& collation) {
  std::stable_sort(PortList.begin(), PortList.end(), [&](const TPortRow& a, const TPortRow& b) {
    return collation.CompareNoCase(a.Description, b.Description) < 0;
  });
}

std::string TActivePorts::ServiceText(uint16_t port, const std::string& protocol) {
  const auto key = std::make_pair(port, protocol);
  const auto found = services_.find(key);
  if (found != services_.end()) return found->second;
  std::string text = names_.ServiceName(port, protocol).value_or(std::to_string(port));
  services_.emplace(key, text);
  return text;
}

void TActivePorts::SetAddressText(TPortRow& row) {
  row.AwaitsHostName = false;
  if (row.Protocol == "UDP") return;
  if (row.Remote == kAnyAddress) {
    row.RemoteAddress = "0.0.0.0: 0";
  } else if (row.Remote == kLoopbackAddress) {
    row.RemoteAddress = "localhost";
  } else if (const std::optional<std::string> name = hostNames_.Find(row.Remote)) {
    row.RemoteAddress = name->empty() ? Dotted(row.Remote) : *name;
  } else {
    row.RemoteAddress = Dotted(row.Remote);
    row.AwaitsHostName = true;
  }
}

std::string TActivePorts::OwnerText(uint32_t processId, const std::map<uint32_t, std::string>& names) const {
  if (processId == 0) return {};
  const auto found = names.find(processId);
  if (found == names.end() || found->second.empty()) return std::to_string(processId);
  return found->second + " (" + std::to_string(processId) + ")";
}

}  // namespace tw
