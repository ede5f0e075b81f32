#pragma once
// Host and service names for tests. A host name look-up can be held back
// until the test releases it (a slow name server), so tests can show that
// nothing waits for it. Going, it lets a held look-up go and waits for every
// look-up to have left, as one left running by its page may still be inside.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/NameLookup.h"

namespace tw {

class MemoryNameLookup final : public NameLookup {
 public:
  MemoryNameLookup() = default;
  ~MemoryNameLookup() override {
    std::unique_lock lock(mutex_);
    held_ = false;
    changed_.notify_all();
    changed_.wait(lock, [&] { return inside_ == 0; });
  }
  MemoryNameLookup(const MemoryNameLookup&) = delete;
  MemoryNameLookup& operator=(const MemoryNameLookup&) = delete;

  std::optional<std::string> HostName(const Ipv4Address& address) override {
    std::unique_lock lock(mutex_);
    ++hostLookups_;
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
    --inside_;
    changed_.notify_all();
    const auto found = hosts_.find(address);
    if (found == hosts_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> ServiceName(uint16_t port, std::string_view protocol) override {
    std::lock_guard lock(mutex_);
    const auto found = services_.find({port, std::string(protocol)});
    if (found == services_.end()) return std::nullopt;
    return found->second;
  }

  void AddHost(const Ipv4Address& address, std::string name) {
    std::lock_guard lock(mutex_);
    hosts_[address] = std::move(name);
  }
  void AddService(uint16_t port, const std::string& protocol, std::string name) {
    std::lock_guard lock(mutex_);
    services_[{port, protocol}] = std::move(name);
  }
  // Host name look-ups wait until Release.
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until `count` host name look-ups have begun.
  void WaitForHostLookups(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return hostLookups_ >= count; });
  }
  int HostLookups() const {
    std::lock_guard lock(mutex_);
    return hostLookups_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Ipv4Address, std::string> hosts_;
  std::map<std::pair<uint16_t, std::string>, std::string> services_;
  bool held_ = false;
  int hostLookups_ = 0;
  int inside_ = 0;  // look-ups under way
};

}  // namespace tw
