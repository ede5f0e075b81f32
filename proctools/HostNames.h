#pragma once
// Host names of addresses, looked up on a worker thread and remembered, so
// the window never waits for a name server: an address asked for the first
// time is queued and answered later; `arrived` runs (on the worker) after
// each answer, so the page can show it. Each address is looked up once for
// the life of the cache.
//
// The cache never waits for a look-up to end: one still asking a silent name
// server when the cache goes (the window closes, the console has printed) is
// left to finish on its own, and its answer is dropped. The worker shares
// its state with the cache, so nothing it touches goes before it does; the
// name lookup it asks must outlive it (the program's lives as long as the
// process, and the fake lets a held look-up go before it goes).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/NameLookup.h"

namespace tw {

class THostNames {
 public:
  // `arrived` must not call back into the cache: it runs while the cache
  // is locked, so that once the cache is gone it never runs.
  explicit THostNames(NameLookup& lookup, std::function<void()> arrived = {});
  // Drops what is queued and lets the look-up in progress go, unwaited for.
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
  struct State;
  static void Run(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace tw
