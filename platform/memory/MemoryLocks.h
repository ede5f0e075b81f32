#pragma once
// In-memory locks that behave as named mutexes do: one per name on the
// machine, held by one thread at a time, taken again freely by the thread
// that holds it, waited for up to a limit by any other. Two fakes that share
// one MemoryLocks play two programs on one machine.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tw {

class MemoryLocks {
 public:
  // The lock of `name`, held until the returned object goes away; nothing
  // when another thread held it for all of `wait`.
  std::shared_ptr<void> Take(const std::string& name, std::chrono::milliseconds wait) {
    std::unique_lock guard(mutex_);
    Owner& owner = owners_[name];
    const auto self = std::this_thread::get_id();
    if (owner.depth > 0 && owner.thread != self &&
        !freed_.wait_for(guard, wait, [&] { return owner.depth == 0; }))
      return nullptr;
    owner.thread = self;
    ++owner.depth;
    // Any non-null pointer will do: only the deleter matters.
    return std::shared_ptr<void>(this, [this, name](void*) {
      std::lock_guard release(mutex_);
      if (--owners_[name].depth == 0) freed_.notify_all();
    });
  }

 private:
  struct Owner {
    std::thread::id thread;
    int depth = 0;
  };
  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<std::string, Owner> owners_;
};

}  // namespace tw
