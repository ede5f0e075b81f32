// The Active Ports page on a real window over the real connection tables
// (under Wine): a TCP socket of ours listening on 127.0.0.1 and a UDP socket
// bound there show as rows; Wine's agent has no TCP table, so the TCP row
// comes from the IP Helper table. Host names arrive by message while the
// window goes on.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pagekit/Navigation.h"
#include "proctools/ActivePortsPage_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/TestApp.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

using test::ListRows;

class ActivePortsPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    context.Signatures.PortDb = {"TCP" + std::to_string(Open(SOCK_STREAM)) + "=$Test trojan"};
    udpPort = Open(SOCK_DGRAM);
    page = PlacePage<TActivePortsPage>(kPortPage);
  }
  void TearDown() override {
    page.reset();
    for (const SOCKET s : sockets) closesocket(s);
    WSACleanup();
  }
  // A socket of ours on 127.0.0.1 (listening, for TCP); its port.
  uint16_t Open(int type) {
    const SOCKET s = socket(AF_INET, type, 0);
    sockets.push_back(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (type == SOCK_STREAM) listen(s, 1);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    if (type == SOCK_STREAM) tcpPort = ntohs(address.sin_port);
    return ntohs(address.sin_port);
  }
  // The list's row whose protocol and port are these; empty when absent.
  std::vector<std::string> Row(const std::string& protocol, uint16_t port) {
    for (const auto& row : ListRows(page->PortList()))
      if (row.size() >= 3 && row[1] == protocol && row[2] == std::to_string(port)) return row;
    return {};
  }

  std::vector<SOCKET> sockets;
  uint16_t tcpPort = 0;
  uint16_t udpPort = 0;
  std::unique_ptr<TActivePortsPage> page;
};

TEST_F(ActivePortsPageTest, ListsOurListeningSocketsWithTheirMeaning) {
  page->Enter();
  const auto tcp = Row("TCP", tcpPort);
  ASSERT_EQ(tcp.size(), 7u) << "no row of our listening socket";
  EXPECT_EQ(tcp[0], "A program has opened the port that maybe used for (Virus/Trojan/Worm) Test trojan");
  EXPECT_EQ(tcp[3], "0.0.0.0: 0");
  EXPECT_EQ(tcp[4], "");
  EXPECT_EQ(tcp[5], "LISTENING");
  const auto udp = Row("UDP", udpPort);
  ASSERT_EQ(udp.size(), 7u) << "no row of our UDP socket";
  EXPECT_EQ(udp[3], "*.*.*.*: *");
  EXPECT_EQ(udp[4], "*");

  // The page's text is what the console program prints.
  const TPageText text = page->Text();
  EXPECT_EQ(text.Columns, (std::vector<std::string>{"Description", "Protocol", "Port", "Remote Address",
                                                    "Remote Port", "State", "Owning Process"}));
  EXPECT_EQ(text.Rows.size(), ListRows(page->PortList()).size());

  // A header click sorts by description: "(Unknown)" rows, then our trojan's.
  ListView_SetItemState(page->PortList(), -1, 0, LVIS_SELECTED);
  NMLISTVIEW click{};
  click.hdr = {page->PortList(), 101, LVN_COLUMNCLICK};
  click.iSubItem = 1;
  SendMessageA(page->Handle(), WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&click));
  const auto rows = ListRows(page->PortList());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back()[2], std::to_string(tcpPort));

  // Once closed, the socket's row is gone after "Refresh".
  closesocket(sockets[0]);
  sockets.erase(sockets.begin());
  page->RunCommand(200);
  EXPECT_TRUE(Row("TCP", tcpPort).empty());
}

// A name server that keeps silent holds up neither the rows nor the page's
// going: in the window (the close), nor as the console program lists it
// (which waits a few seconds for the names, prints and ends). The look-up is
// left to end on its own.
TEST_F(ActivePortsPageTest, ASilentNameServerHoldsUpNeitherTheRowsNorThePagesEnd) {
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "console");
    test::TTestApp fakes;
    fakes.netTables.SetRows({{5, {192, 168, 1, 5}, 1040, {93, 184, 216, 34}, 4444, 0}}, {});
    fakes.nameLookup.Hold();
    std::unique_ptr<TActivePortsPage> silent;
    if (window) {
      silent = PlacePage<TActivePortsPage>(fakes.context, kPortPage);
      silent->Enter();
    } else {
      silent = std::make_unique<TActivePortsPage>(fakes.context, frame, kPortPage);
      silent->Refresh();
    }
    const TPageText text = silent->Text();
    ASSERT_EQ(text.Rows.size(), 1u);
    EXPECT_EQ(text.Rows[0][3], "93.184.216.34");
    fakes.nameLookup.WaitForHostLookups(1);
    // Should the page wait, the name server answers after a while, and the
    // test says so rather than hang.
    std::atomic<bool> gone{false};
    std::atomic<bool> answered{false};
    std::thread nameServer([&] {
      for (int i = 0; i < 1000 && !gone; ++i) Sleep(10);
      if (!gone) {
        answered = true;
        fakes.nameLookup.Release();
      }
    });
    silent.reset();
    gone = true;
    nameServer.join();
    EXPECT_FALSE(answered) << "the page waited for the name server";
  }
}

}  // namespace
}  // namespace tw
