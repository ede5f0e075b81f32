// The real connection tables and names, with sockets of this process bound
// to 127.0.0.1 on ports the system picks.
#include <winsock2.h>
#include <windows.h>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/NetTablesTarget.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

class Win32NetTablesTarget final : public NetTablesTarget {
 public:
  Win32NetTablesTarget() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Win32NetTablesTarget() override {
    for (const SOCKET s : sockets_) closesocket(s);
    if (started_) WSACleanup();
  }
  NetTables& Tables() override { return *tables_; }
  NameLookup& Names() override { return *names_; }
  uint16_t ListenTcp() override {
    const SOCKET s = Bound(SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET && listen(s, 1) != 0) return 0;
    return PortOf(s);
  }
  uint16_t BindUdp() override { return PortOf(Bound(SOCK_DGRAM, IPPROTO_UDP)); }
  uint32_t OwnProcess() override { return GetCurrentProcessId(); }
  std::string WithoutMibTcpTable() override {
    return RunningUnderWine() ? "Wine's SNMP agent holds no TCP connection table" : "";
  }
  std::string WithoutMibUdpPortColumn() override {
    return RunningUnderWine() ? "Wine's SNMP agent ends the UDP table after its address column" : "";
  }
  std::string WithoutOwners() override {
    return RunningUnderWine() ? "Wine reports no owning process (always 0)" : "";
  }

 private:
  SOCKET Bound(int type, int protocol) {
    const SOCKET s = socket(AF_INET, type, protocol);
    if (s == INVALID_SOCKET) return s;
    sockets_.push_back(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return INVALID_SOCKET;
    return s;
  }
  static uint16_t PortOf(SOCKET s) {
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
  }

  bool started_ = false;
  std::vector<SOCKET> sockets_;
  std::unique_ptr<NetTables> tables_ = CreateWin32NetTables();
  std::unique_ptr<NameLookup> names_ = CreateWin32NameLookup();
};

}  // namespace

std::unique_ptr<NetTablesTarget> MakeWin32NetTablesTarget() { return std::make_unique<Win32NetTablesTarget>(); }

}  // namespace tw::testing
