#pragma once
// An in-memory packet capture for tests: the addresses the test gives,
// recorded packets delivered to an open socket (the data handler is told at
// once, as the notification window would be), and the failures of the real
// system: a socket library that cannot start, an opening refused at one of
// its steps (as Wine refuses receive-all), a read that fails. It counts the
// socket handles it hands out and closes, so a test sees a leak or a second
// close.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/PacketCapture.h"

namespace tw {

class MemoryPacketCapture final : public PacketCapture {
 public:
  void Startup() override;
  std::vector<std::string> LocalAddresses() override;
  std::optional<CaptureStepError> Open(size_t index, const std::string& address) override;
  bool Read(size_t index, std::vector<uint8_t>& packet, std::string& error) override;
  void Close(size_t index) override;
  bool IsOpen(size_t index) const override;
  void SetDataHandler(std::function<void(size_t index)> handler) override { handler_ = std::move(handler); }

  // Test set-up.
  void SetAddresses(std::vector<std::string> addresses) { addresses_ = std::move(addresses); }
  // Startup throws CaptureError with this text ("" for none).
  void FailStartup(std::string message) { startupFailure_ = std::move(message); }
  // Openings on `address` fail at `step` with the error given.
  void FailOpen(const std::string& address, CaptureStepError error) { openFailures_[address] = std::move(error); }
  // The next read of socket `index` fails with this text.
  void FailNextRead(size_t index, std::string error) { readFailures_[index] = std::move(error); }
  // A packet arrives at socket `index`: queued, and the handler told, when
  // the socket is open; dropped otherwise. False when dropped.
  bool Deliver(size_t index, std::vector<uint8_t> packet);

  // Inspection.
  int Startups() const { return startups_; }
  // Socket handles made and not closed yet.
  int LiveSockets() const { return static_cast<int>(handles_.size()); }
  int SocketsMade() const { return made_; }
  // The addresses opened, in order.
  const std::vector<std::string>& OpenedAddresses() const { return opened_; }

 private:
  struct Socket {
    int handle = 0;
    std::deque<std::vector<uint8_t>> waiting;
  };

  std::vector<std::string> addresses_;
  std::string startupFailure_;
  std::map<std::string, CaptureStepError> openFailures_;
  std::map<size_t, std::string> readFailures_;
  std::map<size_t, Socket> sockets_;
  std::map<int, size_t> handles_;
  std::function<void(size_t)> handler_;
  std::vector<std::string> opened_;
  int startups_ = 0;
  int made_ = 0;
  bool started_ = false;
};

}  // namespace tw
