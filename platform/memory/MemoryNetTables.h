#pragma once
// An in-memory SNMP agent and IP Helper tables, for tests. The agent holds
// objects (MibTables makes them from rows, as the real agent lays them out)
// and answers get-next requests from them in object-identifier order. Tests
// can make the agent unavailable, make a request fail, and swap its objects
// after a number of requests: a table that changes during a walk.
#include <optional>
#include <vector>

#include "platform/NetTables.h"

namespace tw {

class MemoryNetTables final : public NetTables {
 public:
  bool StartMib() override {
    ++starts_;
    return mibAvailable;
  }
  std::optional<MibAnswer> MibGetNext(const MibOid& name) override;
  std::optional<std::vector<TcpConnectionRow>> TcpConnections() override { return tcp; }
  std::optional<std::vector<UdpListenerRow>> UdpListeners() override { return udp; }

  // The agent's objects of these rows: each table column by column, rows in
  // index order, every other object (`others`) in its place; the states in
  // the agent's numbering.
  static std::vector<MibObject> MibTables(const std::vector<TcpConnectionRow>& tcpRows,
                                          const std::vector<UdpListenerRow>& udpRows,
                                          std::vector<MibObject> others = {});

  // Test set-up.
  void SetMib(std::vector<MibObject> objects);
  // After `requests` more requests the agent answers from `objects`.
  void ChangeMibAfter(int requests, std::vector<MibObject> objects);
  // Requests after `requests` more fail.
  void FailMibAfter(int requests) { failAt_ = requests_ + requests; }
  // The same rows in the agent and the IP Helper tables.
  void SetRows(const std::vector<TcpConnectionRow>& tcpRows, const std::vector<UdpListenerRow>& udpRows);

  bool mibAvailable = true;
  std::optional<std::vector<TcpConnectionRow>> tcp = std::vector<TcpConnectionRow>{};
  std::optional<std::vector<UdpListenerRow>> udp = std::vector<UdpListenerRow>{};

  int MibRequests() const { return requests_; }
  int MibStarts() const { return starts_; }

 private:
  std::vector<MibObject> objects_;
  std::vector<MibObject> next_;
  int changeAt_ = -1;
  int failAt_ = -1;
  int requests_ = 0;
  int starts_ = 0;
};

}  // namespace tw
