#pragma once
// What the connection-table and name contract suite runs against: the fakes,
// or the real system (under Wine) with sockets of this process on 127.0.0.1.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/NameLookup.h"
#include "platform/NetTables.h"
#include "platform/memory/MemoryNameLookup.h"
#include "platform/memory/MemoryNetTables.h"

namespace tw::testing {

inline constexpr Ipv4Address kLoopback{127, 0, 0, 1};

class NetTablesTarget {
 public:
  virtual ~NetTablesTarget() = default;
  virtual NetTables& Tables() = 0;
  virtual NameLookup& Names() = 0;
  // A TCP socket listening on 127.0.0.1, and a UDP socket bound there, open
  // while the target lives; the port each got.
  virtual uint16_t ListenTcp() = 0;
  virtual uint16_t BindUdp() = 0;
  // The process that owns those sockets.
  virtual uint32_t OwnProcess() = 0;
  // Why the target lacks the agent's TCP table, or the sockets' owners; ""
  // when it has them.
  virtual std::string WithoutMibTcpTable() = 0;
  virtual std::string WithoutMibUdpPortColumn() = 0;
  virtual std::string WithoutOwners() = 0;
};

struct NetTablesTargetFactory {
  std::string name;
  std::function<std::unique_ptr<NetTablesTarget>()> make;
};
inline void PrintTo(const NetTablesTargetFactory& factory, std::ostream* out) { *out << factory.name; }

// The fakes, holding what a system with the system's services list and our
// sockets holds.
class MemoryNetTablesTarget final : public NetTablesTarget {
 public:
  static constexpr uint32_t kProcess = 4242;
  MemoryNetTablesTarget() {
    names_.AddHost(kLoopback, "localhost");
    names_.AddService(21, "tcp", "ftp");
    names_.AddService(80, "tcp", "http");
    names_.AddService(53, "udp", "domain");
  }
  NetTables& Tables() override { return tables_; }
  NameLookup& Names() override { return names_; }
  uint16_t ListenTcp() override {
    tcp_.push_back({kTcpStateListening, kLoopback, NextPort(), {}, 0, kProcess});
    tables_.SetRows(tcp_, udp_);
    return tcp_.back().localPort;
  }
  uint16_t BindUdp() override {
    udp_.push_back({kLoopback, NextPort(), kProcess});
    tables_.SetRows(tcp_, udp_);
    return udp_.back().localPort;
  }
  uint32_t OwnProcess() override { return kProcess; }
  std::string WithoutMibTcpTable() override { return {}; }
  std::string WithoutMibUdpPortColumn() override { return {}; }
  std::string WithoutOwners() override { return {}; }

 private:
  uint16_t NextPort() { return static_cast<uint16_t>(49152 + tcp_.size() + udp_.size()); }
  MemoryNetTables tables_;
  MemoryNameLookup names_;
  std::vector<TcpConnectionRow> tcp_;
  std::vector<UdpListenerRow> udp_;
};

// The targets of this build: the fakes always, the real system on Windows.
std::vector<NetTablesTargetFactory> NetTablesTargets();

}  // namespace tw::testing
