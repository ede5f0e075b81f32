#pragma once
// Host names of addresses, looked up on a worker thread and remembered, so
// the window never waits for a name server: an address asked for the first
// time is queued and answered later; `arrived` runs (on the worker) after
// each answer, so the page can show it. Each address is looked up once for
// the life of the cache.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/NameLookup.h"

namespace tw {

class THostNames {
 public:
  explicit THostNames(NameLookup& lookup, std::function<void()> arrived = {});
  // Drops what is queued and waits for the look-up in progress, if any.
  ~THostNames();
  THostNames(const THostNames&) = delete;
  THostNames& operator=(const THostNames&) = delete;

  // The host name of the address; "" when it has none. Nothing while it is
  // not known yet: the address is then queued for the worker.
  std::optional<std::string> Find(const Ipv4Address& address);
  // Waits until no look-up is queued or running, at most `limit`; true when
  // none is.
  bool WaitIdle(std::chrono::milliseconds limit);

 private:
  void Run();

  NameLookup& lookup_;
  std::function<void()> arrived_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<Ipv4Address, std::string> known_;
  std::deque<Ipv4Address> queue_;
  std::set<Ipv4Address> queued_;
  bool looking_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace tw
