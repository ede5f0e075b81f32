#pragma once
// A list read on a worker thread, so that the window keeps answering while
// the files behind it are read: Start hands over the read, which runs on a
// thread of its own; once its result waits, `ready` runs on that thread
// (a page posts itself a message there, which a gone window drops), and
// Take gives the result on the user-interface thread. Wait (the console
// program, the tests, a page asked for its text) waits for the read first.
//
// A Start while a read runs asks for one more read after it: the result of
// the running one is dropped, since it may be older than what was asked
// for last, and only the last read's result is ever given. The read must
// touch nothing the user-interface thread changes meanwhile; it gets only
// what it is handed. `ready` must not call back into the object (it runs
// while the object is locked). The object waits for its worker when it goes.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tw {

template <class T>
class TBackgroundRead {
 public:
  explicit TBackgroundRead(std::function<void()> ready = {}) : ready_(std::move(ready)) {}
  ~TBackgroundRead() {
    if (worker_.joinable()) worker_.join();
  }
  TBackgroundRead(const TBackgroundRead&) = delete;
  TBackgroundRead& operator=(const TBackgroundRead&) = delete;

  void Start(std::function<T()> read) {
    std::unique_lock lock(mutex_);
    if (running_) {
      next_ = std::move(read);
      return;
    }
    running_ = true;
    result_.reset();
    error_ = nullptr;
    lock.unlock();
    // The last worker has given its result; it may still be telling so.
    if (worker_.joinable()) worker_.join();
    try {
      worker_ = std::thread([this, first = std::move(read)]() mutable { Run(std::move(first)); });
    } catch (...) {
      // No thread to run it: the read never began, so nothing may wait for it.
      lock.lock();
      running_ = false;
      next_ = nullptr;
      ended_.notify_all();
      throw;
    }
  }

  // Whether a read runs (its result not yet given).
  bool Busy() const {
    std::lock_guard lock(mutex_);
    return running_;
  }

  // The last read's result, once, when it has ended; nothing while a read
  // runs or after it was taken. What the read threw is thrown here.
  std::optional<T> Take() {
    std::lock_guard lock(mutex_);
    return TakeLocked();
  }

  // As Take, after waiting for the reads asked for to end.
  std::optional<T> Wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return !running_; });
    return TakeLocked();
  }

 private:
  std::optional<T> TakeLocked() {
    if (running_) return std::nullopt;
    if (error_) {
      std::exception_ptr error = std::exchange(error_, nullptr);
      std::rethrow_exception(error);
    }
    return std::exchange(result_, std::nullopt);
  }

  void Run(std::function<T()> read) {
    for (;;) {
      std::optional<T> result;
      std::exception_ptr error;
      try {
        result.emplace(read());
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        if (next_) {
          read = std::exchange(next_, nullptr);
          continue;
        }
        result_ = std::move(result);
        error_ = error;
        running_ = false;
        // Told before a wait can see the end, so a wait that ends has seen
        // the news too.
        if (ready_) ready_();
      }
      ended_.notify_all();
      return;
    }
  }

  const std::function<void()> ready_;
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;
  std::function<T()> next_;
  std::optional<T> result_;
  std::exception_ptr error_;
  std::thread worker_;
};

}  // namespace tw
