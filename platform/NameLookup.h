#pragma once
// Names of network addresses and ports, as the socket library knows them: the
// host name of an address (a reverse look-up that may ask a name server and
// take seconds), and the service registered for a port and protocol (the
// system's services list, answered at once).
//
// A host name look-up may run on a worker thread (one at a time): it touches
// nothing but the resolver. A caller may leave one running and go (a name
// server that keeps silent as the window closes): what a look-up uses is
// kept alive until it returns, even when the adapter goes first (the real
// one's socket library; the fake waits for the look-up as it goes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NetTables.h"

namespace tw {

class NameLookup {
 public:
  virtual ~NameLookup() = default;
  // The host name of the address; nothing when it has none or the look-up
  // failed.
  virtual std::optional<std::string> HostName(const Ipv4Address& address) = 0;
  // The service name of the port (host order) for "tcp" or "udp"; nothing
  // when the port has none.
  virtual std::optional<std::string> ServiceName(uint16_t port, std::string_view protocol) = 0;
};

}  // namespace tw
