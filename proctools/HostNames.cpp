#include "proctools/HostNames.h"

namespace tw {

THostNames::THostNames(NameLookup& lookup, std::function<void()> arrived)
    : lookup_(lookup), arrived_(std::move(arrived)) {}

THostNames::~THostNames() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::optional<std::string> THostNames::Find(const Ipv4Address& address) {
  std::lock_guard lock(mutex_);
  const auto found = known_.find(address);
  if (found != known_.end()) return found->second;
  if (queued_.insert(address).second) {
    queue_.push_back(address);
    // Started on the first address: a page never shown costs no thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }
  return std::nullopt;
}

bool THostNames::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return queue_.empty() && !looking_; });
}

void THostNames::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    const Ipv4Address address = queue_.front();
    queue_.pop_front();
    looking_ = true;
    lock.unlock();
    std::optional<std::string> name;
    try {
      name = lookup_.HostName(address);
    } catch (...) {
      // A failed look-up is an address without a name.
    }
    lock.lock();
    known_[address] = name.value_or(std::string());
    queued_.erase(address);
    // Told before the cache counts as idle, so a wait that ends has seen the news.
    if (arrived_ && !stop_) {
      lock.unlock();
      arrived_();
      lock.lock();
    }
    looking_ = false;
    if (queue_.empty()) idle_.notify_all();
    if (stop_) return;
  }
}

}  // namespace tw
