#pragma once
// The raw IPv4 traffic of the computer's own addresses: one raw socket per
// local address, switched to receive every packet that address sees. A
// socket with data waiting is told to the handler on the user-interface
// thread (the real adapter's sockets notify a hidden window); the handler
// then reads one packet.
//
// Sockets are numbered by the position of their address in LocalAddresses.
// Opening takes four steps (make the socket, bind it to the address, switch
// it to receive-all, ask for notifications); a step the system refuses ends
// the opening with that step's error, and nothing of the socket is left
// open. Closing a socket that is not open does nothing, so no socket handle
// is ever closed twice.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tw {

// The socket library cannot be loaded or started: the capture cannot begin.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The failed step of an opening: its name, the system's error number and
// the system's text for it.
struct CaptureStepError {
  std::string step;  // "socket", "bind", "receive-all", "notify"
  int code = 0;
  std::string message;
  // The error number immediately followed by the system's text, the way the
  // error of a socket call is reported.
  std::string Text() const { return std::to_string(code) + message; }
};

// The most addresses the capture opens sockets for.
inline constexpr size_t kMaxCaptureAddresses = 20;
// The largest IPv4 packet; one read never returns more.
inline constexpr size_t kMaxPacketSize = 65536;

class PacketCapture {
 public:
  virtual ~PacketCapture() = default;
  // Starts the socket library on first use. CaptureError when it cannot be
  // loaded or started.
  virtual void Startup() = 0;
  // The computer's IPv4 addresses in dotted form, in the system's order, at
  // most kMaxCaptureAddresses; empty when the computer's name has none.
  virtual std::vector<std::string> LocalAddresses() = 0;
  // Opens socket `index` on `address` (closing what was open under that
  // number first). Nothing when it is open and notifying; otherwise the
  // failed step.
  virtual std::optional<CaptureStepError> Open(size_t index, const std::string& address) = 0;
  // Reads one waiting packet of socket `index` into `packet` (resized to the
  // bytes received). False when the socket is not open or nothing could be
  // read; `error` then says why (empty when nothing was waiting).
  virtual bool Read(size_t index, std::vector<uint8_t>& packet, std::string& error) = 0;
  virtual void Close(size_t index) = 0;
  virtual bool IsOpen(size_t index) const = 0;
  // Called on the user-interface thread with the socket number when a packet
  // waits there; an empty function stops the calls.
  virtual void SetDataHandler(std::function<void(size_t index)> handler) = 0;
};

}  // namespace tw
