#include "proctools/HostNames.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tw {

struct THostNames::State {
  State(NameLookup& names, std::function<void()> told) : lookup(names), arrived(std::move(told)) {}

  NameLookup& lookup;
  const std::function<void()> arrived;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::map<Ipv4Address, std::string> known;
  std::deque<Ipv4Address> queue;
  std::set<Ipv4Address> queued;
  bool looking = false;
  bool started = false;
  bool stop = false;
};

THostNames::THostNames(NameLookup& lookup, std::function<void()> arrived)
    : state_(std::make_shared<State>(lookup, std::move(arrived))) {}

THostNames::~THostNames() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->queue.clear();
  }
  state_->wake.notify_all();
}

std::optional<std::string> THostNames::Find(const Ipv4Address& address) {
  State& state = *state_;
  std::lock_guard lock(state.mutex);
  const auto found = state.known.find(address);
  if (found != state.known.end()) return found->second;
  if (state.queued.insert(address).second) {
    state.queue.push_back(address);
    // Started on the first address: a page never shown costs no thread.
    if (!state.started) {
      state.started = true;
      std::thread([shared = state_] { Run(shared); }).detach();
    }
    state.wake.notify_one();
  }
  return std::nullopt;
}

bool THostNames::WaitIdle(std::chrono::milliseconds limit) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  return state.idle.wait_for(lock, limit, [&] { return state.queue.empty() && !state.looking; });
}

void THostNames::Run(const std::shared_ptr<State>& shared) {
  State& state = *shared;
  std::unique_lock lock(state.mutex);
  for (;;) {
    state.wake.wait(lock, [&] { return state.stop || !state.queue.empty(); });
    if (state.stop) return;
    const Ipv4Address address = state.queue.front();
    state.queue.pop_front();
    state.looking = true;
    lock.unlock();
    std::optional<std::string> name;
    try {
      name = state.lookup.HostName(address);
    } catch (...) {
      // A failed look-up is an address without a name.
    }
    lock.lock();
    // The cache went while the name server was asked: nobody waits for this.
    if (state.stop) return;
    state.known[address] = name.value_or(std::string());
    state.queued.erase(address);
    // Told before the cache counts as idle, so a wait that ends has seen the news.
    if (state.arrived) state.arrived();
    state.looking = false;
    if (state.queue.empty()) state.idle.notify_all();
  }
}

}  // namespace tw
