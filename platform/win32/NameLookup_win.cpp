// Host and service names through the socket library (ws2_32, delay-loaded by
// the program: cmake/DelayLoad.cmake). Its host and service answers live in
// per-thread storage, so a worker thread may look up host names while the
// user-interface thread asks for services.
#include <winsock2.h>
#include <windows.h>

#include <mutex>

#include "platform/win32/Win32Platform.h"

namespace tw {

namespace {

class Win32NameLookup final : public NameLookup {
 public:
  ~Win32NameLookup() override {
    if (started_) WSACleanup();
  }

  std::optional<std::string> HostName(const Ipv4Address& address) override {
    if (!Start()) return std::nullopt;
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(address.data()), 4, AF_INET);
    if (!host || !host->h_name || !*host->h_name) return std::nullopt;
    return std::string(host->h_name);
  }

  std::optional<std::string> ServiceName(uint16_t port, std::string_view protocol) override {
    if (!Start()) return std::nullopt;
    const std::string proto(protocol);
    // getservbyport takes the port in network order.
    const int networkPort = static_cast<int>(static_cast<uint16_t>((port << 8) | (port >> 8)));
    const servent* service = getservbyport(networkPort, proto.c_str());
    if (!service || !service->s_name || !*service->s_name) return std::nullopt;
    return std::string(service->s_name);
  }

 private:
  bool Start() {
    std::call_once(once_, [this] {
      WSADATA data{};
      started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started_;
  }

  std::once_flag once_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<NameLookup> CreateWin32NameLookup() { return std::make_unique<Win32NameLookup>(); }

}  // namespace tw
