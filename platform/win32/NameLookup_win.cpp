// Host and service names through the socket library (ws2_32, delay-loaded by
// the program: cmake/DelayLoad.cmake). Its host and service answers live in
// per-thread storage, so a worker thread may look up host names while the
// user-interface thread asks for services.
#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <mutex>

#include "platform/win32/Win32Platform.h"

namespace tw {

namespace {

// The socket library, started while one of these lives. Every call holds
// it, so a host look-up that its page left running (a slow name server as
// the window closes) may outlive the adapter: the library is cleaned up
// after the last call, never under one.
class Winsock {
 public:
  Winsock() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Winsock() {
    if (started_) WSACleanup();
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

class Win32NameLookup final : public NameLookup {
 public:
  std::optional<std::string> HostName(const Ipv4Address& address) override {
    const std::shared_ptr<Winsock> library = Library();
    if (!library->Started()) return std::nullopt;
    // Nothing of this object is touched from here on.
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(address.data()), 4, AF_INET);
    if (!host || !host->h_name || !*host->h_name) return std::nullopt;
    return std::string(host->h_name);
  }

  std::optional<std::string> ServiceName(uint16_t port, std::string_view protocol) override {
    const std::shared_ptr<Winsock> library = Library();
    if (!library->Started()) return std::nullopt;
    const std::string proto(protocol);
    // getservbyport takes the port in network order.
    const int networkPort = static_cast<int>(static_cast<uint16_t>((port << 8) | (port >> 8)));
    const servent* service = getservbyport(networkPort, proto.c_str());
    if (!service || !service->s_name || !*service->s_name) return std::nullopt;
    return std::string(service->s_name);
  }

 private:
  // Started on first use (docs/platform.md: making an adapter only allocates it).
  std::shared_ptr<Winsock> Library() {
    std::call_once(once_, [this] { library_ = std::make_shared<Winsock>(); });
    return library_;
  }

  std::once_flag once_;
  std::shared_ptr<Winsock> library_;
};

}  // namespace

std::unique_ptr<NameLookup> CreateWin32NameLookup() { return std::make_unique<Win32NameLookup>(); }

}  // namespace tw
