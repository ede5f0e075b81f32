#include "platform/memory/MemoryPacketCapture.h"

#include <algorithm>

namespace tw {

void MemoryPacketCapture::Startup() {
  if (!startupFailure_.empty()) throw CaptureError(startupFailure_);
  if (!started_) ++startups_;
  started_ = true;
}

std::vector<std::string> MemoryPacketCapture::LocalAddresses() {
  if (!started_) return {};
  std::vector<std::string> addresses = addresses_;
  if (addresses.size() > kMaxCaptureAddresses) addresses.resize(kMaxCaptureAddresses);
  return addresses;
}

std::optional<CaptureStepError> MemoryPacketCapture::Open(size_t index, const std::string& address) {
  Close(index);
  if (!started_) return CaptureStepError{"socket", 10093, "Successful WSAStartup not yet performed."};
  // The socket is made before any later step can fail, as the system does;
  // a failed step must close it again.
  const auto failure = openFailures_.find(address);
  if (failure != openFailures_.end() && failure->second.step == "socket") return failure->second;
  const int handle = ++made_;
  if (failure != openFailures_.end()) return failure->second;
  if (std::find(addresses_.begin(), addresses_.end(), address) == addresses_.end())
    return CaptureStepError{"bind", 10049, "The requested address is not valid in its context."};
  handles_[handle] = index;
  sockets_[index] = Socket{handle, {}};
  opened_.push_back(address);
  return std::nullopt;
}

bool MemoryPacketCapture::Read(size_t index, std::vector<uint8_t>& packet, std::string& error) {
  error.clear();
  const auto socket = sockets_.find(index);
  if (socket == sockets_.end()) {
    error = "10038An operation was attempted on something that is not a socket.";
    return false;
  }
  const auto failure = readFailures_.find(index);
  if (failure != readFailures_.end()) {
    error = failure->second;
    readFailures_.erase(failure);
    return false;
  }
  if (socket->second.waiting.empty()) return false;
  packet = std::move(socket->second.waiting.front());
  socket->second.waiting.pop_front();
  return true;
}

void MemoryPacketCapture::Close(size_t index) {
  const auto socket = sockets_.find(index);
  if (socket == sockets_.end()) return;
  handles_.erase(socket->second.handle);
  sockets_.erase(socket);
}

bool MemoryPacketCapture::IsOpen(size_t index) const { return sockets_.count(index) != 0; }

bool MemoryPacketCapture::Deliver(size_t index, std::vector<uint8_t> packet) {
  const auto socket = sockets_.find(index);
  if (socket == sockets_.end()) return false;
  if (packet.size() > kMaxPacketSize) packet.resize(kMaxPacketSize);
  socket->second.waiting.push_back(std::move(packet));
  if (handler_) handler_(index);
  return true;
}

}  // namespace tw
