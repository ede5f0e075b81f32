#include "common/HandOver.h"

#include <memory>

namespace tw {

THandOver::THandOver(std::function<void()> wake) : wake_(std::move(wake)) {}

THandOver::~THandOver() {
  for (Request* request : queue_)
    if (request->posted) delete request;
}

void THandOver::Queue(Request* request) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(request);
    changed_.notify_all();
  }
  if (wake_) wake_();
}

void THandOver::Send(const std::function<void()>& call) {
  Request request{&call, false, nullptr, {}, false};
  Queue(&request);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return request.finished; });
  if (request.error) std::rethrow_exception(request.error);
}

void THandOver::Post(std::function<void()> call) {
  auto request = std::make_unique<Request>(Request{nullptr, false, nullptr, std::move(call), true});
  request->call = &request->owned;
  Queue(request.release());
}

void THandOver::Signal() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool THandOver::Serve() {
  bool ran = false;
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    Request* request = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
      (*request->call)();
    } catch (...) {
      request->error = std::current_exception();
    }
    ran = true;
    if (request->posted) {
      delete request;
      lock.lock();
      continue;
    }
    lock.lock();
    request->finished = true;
    changed_.notify_all();
  }
  return ran;
}

void THandOver::ServeUntil(const std::function<bool()>& done) {
  for (;;) {
    Serve();
    std::unique_lock lock(mutex_);
    if (queue_.empty() && done()) return;
    changed_.wait(lock, [&] { return !queue_.empty() || done(); });
  }
}

}  // namespace tw
