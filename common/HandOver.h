#pragma once
// The one way a worker thread (the file scan's walk, and any worker after it)
// reaches the user-interface thread. The frame owns one for the whole run.
// Send runs a call on the user-interface thread and blocks the worker until
// it has run; Post queues a call and returns at once. Calls run in the order
// they were sent or posted. The user-interface thread runs pending calls
// from Serve (the program calls it when woken by a posted window message) or
// from ServeUntil, which also waits for the worker to end while serving its
// calls, so a worker that is blocked in Send neither deadlocks nor loses its
// last call.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace tw {

class THandOver {
 public:
  // `wake` is called on the worker thread after a call is queued: it asks the
  // user-interface thread to call Serve soon (the program posts a message to
  // a hidden window). It may be empty when the user-interface thread only
  // serves through ServeUntil.
  explicit THandOver(std::function<void()> wake = {});
  ~THandOver();
  THandOver(const THandOver&) = delete;
  THandOver& operator=(const THandOver&) = delete;

  // Worker side: runs `call` on the user-interface thread and waits for it.
  // An exception thrown by the call is passed back to the worker.
  void Send(const std::function<void()>& call);
  // Worker side: queues `call` for the user-interface thread and goes on. An
  // exception thrown by it is dropped.
  void Post(std::function<void()> call);
  // Worker side: tells a waiting ServeUntil to look at its condition again
  // (the worker has ended).
  void Signal();

  // User-interface side: runs the calls queued so far, in order. Returns
  // whether it ran any.
  bool Serve();
  // User-interface side: serves calls until `done` answers true.
  void ServeUntil(const std::function<bool()>& done);

 private:
  struct Request {
    const std::function<void()>* call;
    bool finished = false;
    std::exception_ptr error;
    // A posted call owns its function and its request.
    std::function<void()> owned;
    bool posted = false;
  };

  void Queue(Request* request);

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request*> queue_;
};

}  // namespace tw
