#pragma once
// The machine's TCP connections and UDP listeners, read two ways:
//
// - The MIB-II tables of the system's SNMP extension agent, walked object by
//   object with get-next requests: the TCP connection table
//   (1.3.6.1.2.1.6.13.1, columns 1 state, 2 local address, 3 local port,
//   4 remote address, 5 remote port) and the UDP listener table
//   (1.3.6.1.2.1.7.5.1, columns 1 local address, 2 local port). An object's
//   name is the table entry, its column, then the row's index (for TCP the
//   local address, local port, remote address and remote port; for UDP the
//   local address and port), so a walk reads a whole column before the next.
//   The agent answers each request from the live table: a walk may see a
//   connection in one column and not in the next.
// - The IP Helper tables, read whole in one call, which also name the process
//   that owns each socket where the system keeps track of it.
//
// Either may be missing: a system without the agent, an agent without one of
// the tables (it then holds no rows), a system too old for the IP Helper
// tables. Addresses are IPv4, in network order ({127, 0, 0, 1}); ports in
// host order.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tw {

using Ipv4Address = std::array<uint8_t, 4>;
// An object identifier, one number per component.
using MibOid = std::vector<uint32_t>;

// The value types the tables use; anything else is Other.
enum class MibType : uint8_t { Null, Integer, IpAddress, Other };

struct MibValue {
  MibType type = MibType::Null;
  int64_t integer = 0;         // Integer
  std::vector<uint8_t> bytes;  // IpAddress (normally 4 bytes)
};

struct MibObject {
  MibOid name;
  MibValue value;
};

// The agent's answer to one get-next request. A non-zero error status (2,
// "no such name", past the last object) means the object is not valid.
struct MibAnswer {
  uint32_t errorStatus = 0;
  MibObject object;
};

// The table entries (the tables' prefix): an object of a table is named by
// its entry, then the column, then the row's index.
inline const MibOid kTcpConnEntry{1, 3, 6, 1, 2, 1, 6, 13, 1};
inline const MibOid kUdpEntry{1, 3, 6, 1, 2, 1, 7, 5, 1};

// TCP states as the IP Helper tables number them, and as every row carries
// them: 1 closed, 2 listening, 3 SYN sent, 4 SYN received, 5 established,
// 6 FIN wait 1, 7 FIN wait 2, 8 close wait, 9 closing, 10 last ACK, 11 time
// wait, 12 delete TCB.
inline constexpr uint32_t kTcpStateListening = 2;

// The agent's state column (tcpConnState) numbers two of them the other way
// round: 9 last ACK, 10 closing. These turn one numbering into the other.
constexpr uint32_t TcpStateOfConnState(uint32_t connState) {
  return connState == 9 ? 10 : connState == 10 ? 9 : connState;
}
constexpr uint32_t ConnStateOfTcpState(uint32_t state) { return TcpStateOfConnState(state); }

struct TcpConnectionRow {
  uint32_t state = 0;
  Ipv4Address localAddress{};
  uint16_t localPort = 0;
  Ipv4Address remoteAddress{};
  uint16_t remotePort = 0;
  uint32_t owningProcess = 0;  // 0 when the system does not say
};

struct UdpListenerRow {
  Ipv4Address localAddress{};
  uint16_t localPort = 0;
  uint32_t owningProcess = 0;  // 0 when the system does not say
};

class NetTables {
 public:
  virtual ~NetTables() = default;
  // Loads and starts the SNMP agent (once; later calls answer as the first
  // did). False when it is not there or will not start.
  virtual bool StartMib() = 0;
  // The object that follows `name` in the agent's order; nothing when the
  // request itself failed (or the agent is not started).
  virtual std::optional<MibAnswer> MibGetNext(const MibOid& name) = 0;
  // The IP Helper tables; nothing when the system does not offer them.
  virtual std::optional<std::vector<TcpConnectionRow>> TcpConnections() = 0;
  virtual std::optional<std::vector<UdpListenerRow>> UdpListeners() = 0;
};

}  // namespace tw
