#include "platform/memory/MemoryNetTables.h"

#include <algorithm>

namespace tw {

namespace {

// "No such name": what an agent answers past its last object.
constexpr uint32_t kNoSuchName = 2;

MibOid Append(MibOid oid, std::initializer_list<uint32_t> tail) {
  oid.insert(oid.end(), tail);
  return oid;
}

MibOid AppendAddress(MibOid oid, const Ipv4Address& address) {
  oid.insert(oid.end(), address.begin(), address.end());
  return oid;
}

MibValue Integer(int64_t value) { return MibValue{MibType::Integer, value, {}}; }
MibValue Address(const Ipv4Address& address) {
  return MibValue{MibType::IpAddress, 0, std::vector<uint8_t>(address.begin(), address.end())};
}

void Sort(std::vector<MibObject>& objects) {
  std::sort(objects.begin(), objects.end(), [](const MibObject& a, const MibObject& b) { return a.name < b.name; });
}

}  // namespace

std::vector<MibObject> MemoryNetTables::MibTables(const std::vector<TcpConnectionRow>& tcpRows,
                                                  const std::vector<UdpListenerRow>& udpRows,
                                                  std::vector<MibObject> others) {
  std::vector<MibObject> objects = std::move(others);
  const MibOid& tcpEntry = kTcpConnEntry;
  for (const TcpConnectionRow& row : tcpRows) {
    MibOid index = AppendAddress({}, row.localAddress);
    index.push_back(row.localPort);
    index = AppendAddress(index, row.remoteAddress);
    index.push_back(row.remotePort);
    const MibValue values[] = {Integer(ConnStateOfTcpState(row.state)), Address(row.localAddress), Integer(row.localPort),
                               Address(row.remoteAddress), Integer(row.remotePort)};
    for (uint32_t column = 1; column <= 5; ++column) {
      MibOid name = Append(tcpEntry, {column});
      name.insert(name.end(), index.begin(), index.end());
      objects.push_back({name, values[column - 1]});
    }
  }
  const MibOid& udpEntry = kUdpEntry;
  for (const UdpListenerRow& row : udpRows) {
    MibOid index = AppendAddress({}, row.localAddress);
    index.push_back(row.localPort);
    const MibValue values[] = {Address(row.localAddress), Integer(row.localPort)};
    for (uint32_t column = 1; column <= 2; ++column) {
      MibOid name = Append(udpEntry, {column});
      name.insert(name.end(), index.begin(), index.end());
      objects.push_back({name, values[column - 1]});
    }
  }
  Sort(objects);
  return objects;
}

void MemoryNetTables::SetMib(std::vector<MibObject> objects) {
  Sort(objects);
  objects_ = std::move(objects);
  changeAt_ = -1;
}

void MemoryNetTables::ChangeMibAfter(int requests, std::vector<MibObject> objects) {
  Sort(objects);
  next_ = std::move(objects);
  changeAt_ = requests_ + requests;
}

void MemoryNetTables::SetRows(const std::vector<TcpConnectionRow>& tcpRows,
                              const std::vector<UdpListenerRow>& udpRows) {
  SetMib(MibTables(tcpRows, udpRows));
  tcp = tcpRows;
  udp = udpRows;
}

std::optional<MibAnswer> MemoryNetTables::MibGetNext(const MibOid& name) {
  if (requests_ == changeAt_) {
    objects_ = std::move(next_);
    changeAt_ = -1;
  }
  const bool fail = requests_ == failAt_ || (failAt_ >= 0 && requests_ > failAt_);
  ++requests_;
  if (!mibAvailable || fail) return std::nullopt;
  const auto next = std::upper_bound(objects_.begin(), objects_.end(), name,
                                     [](const MibOid& key, const MibObject& object) { return key < object.name; });
  if (next == objects_.end()) return MibAnswer{kNoSuchName, MibObject{name, {}}};
  return MibAnswer{0, *next};
}

}  // namespace tw
