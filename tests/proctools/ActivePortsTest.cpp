#include "proctools/ActivePorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "platform/memory/MemoryNameLookup.h"
#include "platform/memory/MemoryNetTables.h"
#include "platform/memory/MemoryProcesses.h"

namespace tw {
namespace {

constexpr Ipv4Address kAny{0, 0, 0, 0};
constexpr Ipv4Address kLocal{192, 168, 1, 5};
constexpr Ipv4Address kLoopback{127, 0, 0, 1};
constexpr Ipv4Address kServer{93, 184, 216, 34};
constexpr Ipv4Address kNameless{203, 0, 113, 9};

const TcpConnectionRow kWeb{kTcpStateListening, kAny, 80, kAny, 0, 0};
const TcpConnectionRow kToLoopback{5, kLoopback, 1030, kLoopback, 1031, 0};
const TcpConnectionRow kToServer{5, kLocal, 1040, kServer, 4444, 0};
const UdpListenerRow kDns{kAny, 53, 0};

class ActivePortsTest : public ::testing::Test {
 protected:
  ActivePortsTest() {
    names.AddService(80, "tcp", "http");
    names.AddService(53, "udp", "domain");
    names.AddHost(kServer, "www.example.com");
    processes.AddProcess(1200, "svchost.exe");
    processes.AddProcess(3400, "C:\\WINDOWS\\SPOOL.EXE");
  }
  // "protocol|port|remote address|remote port|state|owner" per row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const TPortRow& r : ports.PortList)
      rows.push_back(r.Protocol + "|" + r.Port + "|" + r.RemoteAddress + "|" + r.RemotePort + "|" + r.State + "|" +
                     r.Owner);
    return rows;
  }
  static TcpConnectionRow Owned(TcpConnectionRow row, uint32_t process) {
    row.owningProcess = process;
    return row;
  }

  SignatureTable portDb{"TCPhttp=%World Wide Web", "TCP4444=$Blaster worm", "UDPdomain=%Domain Name Server"};
  MemoryNetTables tables;
  MemoryNameLookup names;
  MemoryProcesses processes;
  std::atomic<int> arrivals{0};
  TActivePorts ports{tables, names, processes, portDb, [this] { ++arrivals; }};
};

TEST_F(ActivePortsTest, ListsConnectionsThenListenersWithNamesAndMeaning) {
  tables.SetRows({kWeb, kToLoopback, kToServer}, {kDns});
  ports.ListActivePorts();
  ASSERT_TRUE(ports.WaitForHostNames(std::chrono::seconds(5)));
  ports.ApplyHostNames();

  // The agent's order: by index, so the loopback connection comes first.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "TCP|http|0.0.0.0: 0||LISTENING|",
                        "TCP|1030|localhost|1031|ESTABLISHED|",
                        "TCP|1040|www.example.com|4444|ESTABLISHED|",
                        "UDP|domain|*.*.*.*: *|*||",
                    }));
  const std::string prefix = kPortDescriptionPrefix;
  EXPECT_EQ(ports.PortList[0].Description, prefix + "(General Software) World Wide Web");
  EXPECT_EQ(ports.PortList[1].Description, prefix + "(Unknown)");
  // The key is the local port: the remote port 4444 means nothing here.
  EXPECT_EQ(ports.PortList[2].Description, prefix + "(Unknown)");
  EXPECT_EQ(ports.PortList[3].Description, prefix + "(General Software) Domain Name Server");
}

TEST_F(ActivePortsTest, StateTextsFollowTheTableNumbering) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "UNKNOWN"},      {1, "FINISHED"},  {2, "LISTENING"}, {4, "SEN_RECEIVED"}, {5, "ESTABLISHED"},
      {8, "CLOSE_WAIT"},   {9, "CLOSING"},   {10, "LAST_ACK"}, {11, "TIME_WAIT"},   {12, ""},
      {-1, ""},            {1000, ""},
  };
  for (const auto& [state, text] : cases) EXPECT_EQ(TcpStateText(state), text) << state;
}

// The agent and the IP Helper tables number "closing" and "last ACK" the
// other way round; a connection shows the same state text from either.
TEST_F(ActivePortsTest, BothTablesGiveEachStateTheSameText) {
  const struct {
    uint32_t helper;    // MIB_TCP_STATE
    int64_t connState;  // tcpConnState
    const char* text;
  } cases[] = {
      {1, 1, "FINISHED"},    {2, 2, "LISTENING"}, {3, 3, "SYN_SENT"},   {4, 4, "SEN_RECEIVED"},
      {5, 5, "ESTABLISHED"}, {6, 6, "FIN_WAIT"},  {7, 7, "FIN_WAIT2"},  {8, 8, "CLOSE_WAIT"},
      {9, 10, "CLOSING"},    {10, 9, "LAST_ACK"}, {11, 11, "TIME_WAIT"}, {12, 12, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TcpConnectionRow row = kToServer;
    row.state = c.helper;
    tables.tcp = std::vector<TcpConnectionRow>{row};
    MibOid state = kTcpConnEntry;
    state.insert(state.end(), {1, 192, 168, 1, 5, 1040, 93, 184, 216, 34, 4444});
    tables.SetMib({{state, {MibType::Integer, c.connState, {}}}});
    for (const bool agent : {true, false}) {
      tables.mibAvailable = agent;
      ports.ListActivePorts();
      ASSERT_EQ(ports.PortList.size(), 1u) << agent;
      EXPECT_EQ(ports.PortList[0].State, c.text) << (agent ? "agent" : "IP Helper");
    }
    // The fake agent lays rows out in its own numbering.
    EXPECT_EQ(MemoryNetTables::MibTables({row}, {}).front().value.integer, c.connState);
  }
}

// The agent's table changes after the state column was read: one connection
// closes, another opens between the others. Each value still lands in its
// own connection's row, and nothing is written past the rows.
TEST_F(ActivePortsTest, TableChangingDuringTheWalkKeepsEachRowItsOwnValues) {
  const TcpConnectionRow a{5, kLocal, 1100, kServer, 21, 0};
  const TcpConnectionRow closing{8, kLocal, 1300, kServer, 22, 0};
  const TcpConnectionRow opened{3, kLocal, 1200, kServer, 23, 0};
  tables.SetMib(MemoryNetTables::MibTables({a, closing}, {}));
  // Two state objects read, then the table the rest of the walk sees.
  tables.ChangeMibAfter(2, MemoryNetTables::MibTables({a, opened}, {}));

  const auto walked = WalkTcpTable(tables);
  ASSERT_TRUE(walked);
  ASSERT_EQ(walked->size(), 2u);
  EXPECT_EQ((*walked)[0].localPort, 1100);
  EXPECT_EQ((*walked)[0].remotePort, 21);
  EXPECT_EQ((*walked)[0].state, 5u);
  // Gone before its address columns: its fields come from its index.
  EXPECT_EQ((*walked)[1].localPort, 1300);
  EXPECT_EQ((*walked)[1].remotePort, 22);
  EXPECT_EQ((*walked)[1].remoteAddress, kServer);
  EXPECT_EQ((*walked)[1].state, 8u);
}

TEST_F(ActivePortsTest, OddValuesAndAStuckAgentEndWell) {
  // A value of the wrong type is read from the index instead.
  std::vector<MibObject> objects = MemoryNetTables::MibTables({kToServer}, {kDns});
  for (MibObject& object : objects)
    if (object.name.size() > 9 && object.name[7] == 13 && object.name[9] == 3) object.value = {MibType::Other, 0, {}};
  tables.SetMib(objects);
  const auto walked = WalkTcpTable(tables);
  ASSERT_TRUE(walked);
  ASSERT_EQ(walked->size(), 1u);
  EXPECT_EQ((*walked)[0].localPort, 1040);

  // An agent that answers with the name it was asked ends the walk.
  class Stuck final : public NetTables {
   public:
    bool StartMib() override { return true; }
    std::optional<MibAnswer> MibGetNext(const MibOid& name) override {
      ++requests;
      MibOid same = name;
      if (same.back() == 0) same.back() = 1;
      return MibAnswer{0, {same, {MibType::Integer, 5, {}}}};
    }
    std::optional<std::vector<TcpConnectionRow>> TcpConnections() override { return std::nullopt; }
    std::optional<std::vector<UdpListenerRow>> UdpListeners() override { return std::nullopt; }
    int requests = 0;
  } stuck;
  const auto none = WalkTcpTable(stuck);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(stuck.requests, 6) << "walked again twice, then given up";
}

// An agent answers from its live table: a socket that closes between two
// requests can send it back to an earlier name. The table is walked again,
// and the rows after that point are not lost.
TEST_F(ActivePortsTest, AWalkSentBackIsWalkedAgainWhole) {
  const UdpListenerRow netBios{kAny, 137, 0};
  tables.SetMib(MemoryNetTables::MibTables({}, {kDns, netBios}));
  class SentBackOnce final : public NetTables {
   public:
    explicit SentBackOnce(NetTables& inner) : inner_(inner) {}
    bool StartMib() override { return inner_.StartMib(); }
    std::optional<MibAnswer> MibGetNext(const MibOid& name) override {
      // The second answer of the first walk names the table's start again.
      if (++requests == 2) {
        MibOid start = kUdpEntry;
        start.insert(start.end(), {1, 0});
        return MibAnswer{0, {start, {MibType::IpAddress, 0, {0, 0, 0, 0}}}};
      }
      return inner_.MibGetNext(name);
    }
    std::optional<std::vector<TcpConnectionRow>> TcpConnections() override { return std::nullopt; }
    std::optional<std::vector<UdpListenerRow>> UdpListeners() override { return std::nullopt; }
    int requests = 0;

   private:
    NetTables& inner_;
  } agent(tables);
  const auto walked = WalkUdpTable(agent);
  ASSERT_TRUE(walked);
  EXPECT_EQ(walked->size(), 2u);
}

// Where the rows come from, and what a failure keeps.
TEST_F(ActivePortsTest, SourcesAndFailures) {
  const struct Case {
    const char* name;
    bool agent;
    std::vector<TcpConnectionRow> agentTcp;
    int failAfter;  // agent requests before one fails; -1 none
    std::optional<std::vector<TcpConnectionRow>> helperTcp;
    std::optional<std::vector<UdpListenerRow>> helperUdp;
    std::vector<std::string> rows;
  } cases[] = {
      {"agent rows, owners from the IP Helper rows of the same sockets", true, {kWeb}, -1,
       std::vector{Owned(kWeb, 1200)}, std::vector{UdpListenerRow{kAny, 53, 3400}},
       {"TCP|http|0.0.0.0: 0||LISTENING|svchost.exe (1200)", "UDP|domain|*.*.*.*: *|*||SPOOL.EXE (3400)"}},
      {"no agent: the IP Helper tables", false, {}, -1, std::vector{Owned(kToLoopback, 77)},
       std::vector<UdpListenerRow>{},
       {"TCP|1030|localhost|1031|ESTABLISHED|77"}},
      {"an agent without a TCP table, as Wine's", true, {}, -1, std::vector{kWeb}, std::nullopt,
       {"TCP|http|0.0.0.0: 0||LISTENING|", "UDP|domain|*.*.*.*: *|*||"}},
      {"TCP walk fails, no IP Helper: the old rows stay", true, {kWeb}, 1, std::nullopt, std::nullopt,
       {"old"}},
      {"UDP walk fails, no IP Helper: the TCP rows alone", true, {kWeb}, 6, std::nullopt, std::nullopt,
       {"TCP|http|0.0.0.0: 0||LISTENING|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryNetTables source;
    source.mibAvailable = c.agent;
    source.SetMib(MemoryNetTables::MibTables(c.agentTcp, {kDns}));
    if (c.failAfter >= 0) source.FailMibAfter(c.failAfter);
    source.tcp = c.helperTcp;
    source.udp = c.helperUdp;
    TActivePorts listing(source, names, processes, portDb);
    listing.PortList = {TPortRow{"", "old", "", "", "", "", "", {}, false}};
    listing.ListActivePorts();
    std::vector<std::string> rows;
    for (const TPortRow& r : listing.PortList)
      rows.push_back(r.Protocol == "old" ? "old"
                                         : r.Protocol + "|" + r.Port + "|" + r.RemoteAddress + "|" + r.RemotePort +
                                               "|" + r.State + "|" + r.Owner);
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(ActivePortsTest, HostNamesNeverHoldUpTheListingAndAreAskedOnce) {
  const TcpConnectionRow nameless{5, kLocal, 1050, kNameless, 25, 0};
  tables.SetRows({kToServer, nameless}, {});
  names.Hold();
  ports.ListActivePorts();  // returns while the name server keeps silent
  EXPECT_EQ(Rows(), (std::vector<std::string>{"TCP|1040|93.184.216.34|4444|ESTABLISHED|",
                                              "TCP|1050|203.0.113.9|25|ESTABLISHED|"}));
  names.WaitForHostLookups(1);
  // A second listing while the first look-up waits asks nothing again.
  ports.ListActivePorts();
  EXPECT_FALSE(ports.WaitForHostNames(std::chrono::milliseconds(1)));
  names.Release();
  ASSERT_TRUE(ports.WaitForHostNames(std::chrono::seconds(5)));
  EXPECT_EQ(arrivals.load(), 2);
  EXPECT_TRUE(ports.ApplyHostNames());
  EXPECT_EQ(ports.PortList[0].RemoteAddress, "www.example.com");
  EXPECT_EQ(ports.PortList[1].RemoteAddress, "203.0.113.9");
  EXPECT_FALSE(ports.ApplyHostNames());

  // Known names are shown at once by later listings.
  ports.ListActivePorts();
  EXPECT_EQ(ports.PortList[0].RemoteAddress, "www.example.com");
  EXPECT_EQ(names.HostLookups(), 2);
}

// A listing goes (the window closes, the console has printed) while a name
// server keeps silent: it goes at once, and the answer that comes later is
// dropped without telling anyone.
TEST_F(ActivePortsTest, AListingGoesAtOnceWhileANameServerKeepsSilent) {
  tables.SetRows({kToServer}, {});
  names.Hold();
  std::atomic<int> told{0};
  auto listing = std::make_unique<TActivePorts>(tables, names, processes, portDb, [&] { ++told; });
  listing->ListActivePorts();
  names.WaitForHostLookups(1);
  std::promise<void> gone;
  std::future<void> goneAnswer = gone.get_future();
  std::thread closing([&] {
    listing.reset();
    gone.set_value();
  });
  EXPECT_EQ(goneAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "waited for the name server";
  names.Release();
  closing.join();
  EXPECT_EQ(told.load(), 0);
}

TEST_F(ActivePortsTest, ListingStartedFromInsideAListingIsRefused) {
  // A name look-up that serves the window's messages, one of which is a
  // second "Refresh".
  class Reentering final : public NameLookup {
   public:
    std::optional<std::string> HostName(const Ipv4Address&) override { return std::nullopt; }
    std::optional<std::string> ServiceName(uint16_t, std::string_view) override {
      if (inner) inner();
      return std::nullopt;
    }
    std::function<void()> inner;
  } reentering;
  tables.SetRows({kWeb, kToServer}, {kDns});
  TActivePorts listing(tables, reentering, processes, portDb);
  int refused = 0;
  reentering.inner = [&] {
    EXPECT_TRUE(listing.Busy());
    listing.ListActivePorts();
    ++refused;
  };
  listing.ListActivePorts();
  EXPECT_GT(refused, 0);
  EXPECT_EQ(tables.MibStarts(), 1);
  EXPECT_EQ(listing.PortList.size(), 3u);
  EXPECT_FALSE(listing.Busy());
}

TEST_F(ActivePortsTest, AnyColumnSortsByDescription) {
  tables.SetRows({kWeb, kToServer}, {kDns});
  ports.ListActivePorts();
  ports.PortListColumnClick(PortableCollation());
  std::vector<std::string> order;
  for (const TPortRow& r : ports.PortList) order.push_back(r.Protocol + r.Port);
  // "(General Software) Domain..." < "(General Software) World..." < "(Unknown)".
  EXPECT_EQ(order, (std::vector<std::string>{"UDPdomain", "TCPhttp", "TCP1040"}));
}

}  // namespace
}  // namespace tw
