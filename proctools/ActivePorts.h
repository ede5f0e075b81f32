#pragma once
// The Active Ports page's logic: the list PortList of the machine's TCP
// connections and UDP listeners, each with the meaning of its port from
// Port.db, host and service names, the state, and the process that owns the
// socket where the system says.
//
// Where the rows come from. The SNMP agent's tables, walked with get-next
// requests; a table the agent cannot give (no agent, a failed request, or a
// table the agent holds empty while the IP Helper table has rows: Wine's
// agent has no TCP table) comes from the IP Helper tables instead, which also
// give every row's owning process. A walk keeps each value under its row's
// index, so a connection that opens or closes between two columns cannot mix
// one connection's columns into another's row.
//
// Host names are looked up on a worker thread (proctools/HostNames.h): a row
// shows the dotted address until its name arrives, and ApplyHostNames puts
// the names in. Nothing here waits for a name server or serves the window's
// messages, so a second listing can never start inside the first.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/ListSort.h"
#include "platform/NameLookup.h"
#include "platform/NetTables.h"
#include "platform/Processes.h"
#include "proctools/HostNames.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr char kPortDescriptionPrefix[] = "A program has opened the port that maybe used for ";

struct TPortRow {
  std::string Description;
  std::string Protocol;  // "TCP" or "UDP"
  std::string Port;
  std::string RemoteAddress;
  std::string RemotePort;
  std::string State;
  std::string Owner;  // "name.exe (pid)", the number alone, or "" when not reported
  Ipv4Address Remote{};
  bool AwaitsHostName = false;  // RemoteAddress shows the dotted address until the name arrives
};

// The state text of a TCP state in the rows' (the IP Helper's) numbering;
// "" for 12 and above.
std::string TcpStateText(int64_t state);

// The tables as the agent's walk gives them; nothing when a request failed.
// Rows keep the agent's order (by index). A row is listed when its first
// column was read; a row that appears only in later columns (opened during
// the walk) waits for the next listing, and a field whose column never came
// (closed during the walk) is read from the row's index. An agent that
// answers with a name not past the one asked (its live table changed under
// it) has the table walked again, twice at most.
std::optional<std::vector<TcpConnectionRow>> WalkTcpTable(NetTables& tables);
std::optional<std::vector<UdpListenerRow>> WalkUdpTable(NetTables& tables);

class TActivePorts {
 public:
  // `namesArrived` runs on the name worker after each host name answer.
  TActivePorts(NetTables& tables, NameLookup& names, Processes& processes, const SignatureTable& portDb,
               std::function<void()> namesArrived = {});

  std::vector<TPortRow> PortList;

  // "Refresh": the whole listing. When neither source can give the TCP
  // table, nothing changes; when neither can give the UDP table, only the TCP
  // rows are listed. A call while a listing runs is refused.
  void ListActivePorts();
  bool Busy() const { return busy_; }
  // The rows show the host names that have arrived; true when any changed.
  bool ApplyHostNames();
  // Waits at most `limit` for the host names still looked up; true when all
  // have arrived.
  bool WaitForHostNames(std::chrono::milliseconds limit) { return hostNames_.WaitIdle(limit); }
  // Any column header: the rows sorted by description, ascending.
  void PortListColumnClick(const TextCollation& collation);

 private:
  std::string ServiceText(uint16_t port, const std::string& protocol);
  // The remote address column; sets row.AwaitsHostName while the name is not known.
  void SetAddressText(TPortRow& row);
  std::string OwnerText(uint32_t processId, const std::map<uint32_t, std::string>& names) const;

  NetTables& tables_;
  NameLookup& names_;
  Processes& processes_;
  const SignatureTable& portDb_;
  THostNames hostNames_;
  std::map<std::pair<uint16_t, std::string>, std::string> services_;
  bool busy_ = false;
};

}  // namespace tw
