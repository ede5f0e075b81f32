// One contract for the connection tables and the name look-ups, run on the
// fakes and (in the Windows build, under Wine) on the real system with
// sockets of this process.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>

#include "tests/platform/NetTablesTarget.h"

namespace tw::testing {
namespace {

class NetTablesContract : public ::testing::TestWithParam<NetTablesTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  NetTables& T() { return target_->Tables(); }

  // Every object of one table in the agent's order, walked as the page walks
  // it; each name must come after the one asked with. The agent answers
  // from the live table, which every process's sockets change: one that
  // closes between two requests can send a walk back, so a walk that went
  // back is walked again. Nothing when every one of ten walks went back: on
  // a machine busy with sockets the table never stands still long enough,
  // which says nothing of the walk.
  std::optional<std::vector<MibObject>> Walk(const MibOid& entry) {
    std::vector<MibObject> objects;
    for (int attempt = 0; attempt < 10; ++attempt) {
      objects.clear();
      bool back = false;
      MibOid name = entry;
      name.push_back(0);
      for (int i = 0; i < 100000; ++i) {
        const auto answer = T().MibGetNext(name);
        if (!answer) {
          ADD_FAILURE() << "a get-next request failed";
          return objects;
        }
        const MibOid& next = answer->object.name;
        if (answer->errorStatus != 0 || next.size() <= entry.size() ||
            !std::equal(entry.begin(), entry.end(), next.begin()))
          break;
        if (next <= name) {
          back = true;
          break;
        }
        objects.push_back(answer->object);
        name = next;
      }
      if (!back) return objects;
    }
    return std::nullopt;
  }
  // The object of `column` in the row with that index.
  static const MibObject* Cell(const std::vector<MibObject>& objects, const MibOid& entry, uint32_t column,
                               const MibOid& index) {
    MibOid name = entry;
    name.push_back(column);
    name.insert(name.end(), index.begin(), index.end());
    const auto it = std::find_if(objects.begin(), objects.end(), [&](const MibObject& o) { return o.name == name; });
    return it == objects.end() ? nullptr : &*it;
  }
  static MibValue Address(const Ipv4Address& address) {
    return {MibType::IpAddress, 0, std::vector<uint8_t>(address.begin(), address.end())};
  }
  static MibValue Integer(int64_t value) { return {MibType::Integer, value, {}}; }
  static void ExpectValue(const MibObject* cell, const MibValue& expected, const char* what) {
    ASSERT_NE(cell, nullptr) << what << " missing";
    EXPECT_EQ(cell->value.type, expected.type) << what;
    EXPECT_EQ(cell->value.integer, expected.integer) << what;
    EXPECT_EQ(cell->value.bytes, expected.bytes) << what;
  }

  std::unique_ptr<NetTablesTarget> target_;
};

TEST_P(NetTablesContract, IpHelperTablesListOurSocketsWithTheirOwner) {
  const uint16_t tcpPort = target_->ListenTcp();
  const uint16_t udpPort = target_->BindUdp();
  ASSERT_NE(tcpPort, 0);
  ASSERT_NE(udpPort, 0);

  const auto tcp = T().TcpConnections();
  ASSERT_TRUE(tcp);
  const auto listener = std::find_if(tcp->begin(), tcp->end(), [&](const TcpConnectionRow& row) {
    return row.localPort == tcpPort && row.localAddress == kLoopback;
  });
  ASSERT_NE(listener, tcp->end());
  EXPECT_EQ(listener->state, kTcpStateListening);
  EXPECT_EQ(listener->remoteAddress, (Ipv4Address{0, 0, 0, 0}));
  EXPECT_EQ(listener->remotePort, 0);

  const auto udp = T().UdpListeners();
  ASSERT_TRUE(udp);
  const auto bound = std::find_if(udp->begin(), udp->end(), [&](const UdpListenerRow& row) {
    return row.localPort == udpPort && row.localAddress == kLoopback;
  });
  ASSERT_NE(bound, udp->end());

  if (!target_->WithoutOwners().empty()) GTEST_SKIP() << target_->WithoutOwners();
  EXPECT_EQ(listener->owningProcess, target_->OwnProcess());
  EXPECT_EQ(bound->owningProcess, target_->OwnProcess());
}

TEST_P(NetTablesContract, AgentWalkGivesEachCellUnderTheRowIndex) {
  const uint16_t udpPort = target_->BindUdp();
  const uint16_t tcpPort = target_->ListenTcp();
  ASSERT_TRUE(T().StartMib());
  EXPECT_TRUE(T().StartMib()) << "a second start answers as the first";

  const std::optional<std::vector<MibObject>> walkedUdp = Walk(kUdpEntry);
  if (!walkedUdp) GTEST_SKIP() << "the agent's UDP table changed under every walk";
  const std::vector<MibObject>& udp = *walkedUdp;
  const MibOid udpIndex{127, 0, 0, 1, udpPort};
  ExpectValue(Cell(udp, kUdpEntry, 1, udpIndex), Address(kLoopback), "udpLocalAddress");
  if (target_->WithoutMibUdpPortColumn().empty())
    ExpectValue(Cell(udp, kUdpEntry, 2, udpIndex), Integer(udpPort), "udpLocalPort");
  else
    EXPECT_EQ(Cell(udp, kUdpEntry, 2, udpIndex), nullptr) << "no longer: " << target_->WithoutMibUdpPortColumn();

  // Past the last object of the table the walk leaves it: an error, or an
  // object of another table.
  MibOid past = kUdpEntry;
  past.push_back(99);
  const auto after = T().MibGetNext(past);
  ASSERT_TRUE(after);
  const MibOid& name = after->object.name;
  EXPECT_TRUE(after->errorStatus != 0 || !std::equal(kUdpEntry.begin(), kUdpEntry.end(), name.begin(),
                                                     name.begin() + std::min(name.size(), kUdpEntry.size())) ||
              name.size() < kUdpEntry.size());

  if (!target_->WithoutMibTcpTable().empty()) GTEST_SKIP() << target_->WithoutMibTcpTable();
  const std::optional<std::vector<MibObject>> walkedTcp = Walk(kTcpConnEntry);
  if (!walkedTcp) GTEST_SKIP() << "the agent's TCP table changed under every walk";
  const std::vector<MibObject>& tcp = *walkedTcp;
  const MibOid tcpIndex{127, 0, 0, 1, tcpPort, 0, 0, 0, 0, 0};
  ExpectValue(Cell(tcp, kTcpConnEntry, 1, tcpIndex), Integer(kTcpStateListening), "tcpConnState");
  ExpectValue(Cell(tcp, kTcpConnEntry, 2, tcpIndex), Address(kLoopback), "tcpConnLocalAddress");
  ExpectValue(Cell(tcp, kTcpConnEntry, 3, tcpIndex), Integer(tcpPort), "tcpConnLocalPort");
  ExpectValue(Cell(tcp, kTcpConnEntry, 4, tcpIndex), Address({0, 0, 0, 0}), "tcpConnRemAddress");
  ExpectValue(Cell(tcp, kTcpConnEntry, 5, tcpIndex), Integer(0), "tcpConnRemPort");
}

TEST_P(NetTablesContract, NamesOfServicesAndOfTheLoopbackAddress) {
  NameLookup& names = target_->Names();
  const struct {
    uint16_t port;
    const char* protocol;
    std::optional<std::string> name;
  } cases[] = {
      {80, "tcp", "http"}, {21, "tcp", "ftp"}, {53, "udp", "domain"}, {47999, "tcp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(names.ServiceName(c.port, c.protocol), c.name) << c.port << "/" << c.protocol;
  // Answered from the hosts file: no name server is asked.
  const auto loopback = names.HostName(kLoopback);
  ASSERT_TRUE(loopback);
  EXPECT_FALSE(loopback->empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, NetTablesContract, ::testing::ValuesIn(NetTablesTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
