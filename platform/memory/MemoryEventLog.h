#pragma once
// An event log for tests: it records every entry in the order written, and
// can refuse writing (a log that is full or a service that is not running).
#include <mutex>
#include <string>
#include <vector>

#include "platform/EventLog.h"

namespace tw {

struct TRecordedEvent {
  std::string source;
  uint32_t eventId = 0;
  EventLevel level = EventLevel::Information;
  std::vector<std::string> strings;
};

class MemoryEventLog final : public EventLog {
 public:
  void Report(const std::string& source, uint32_t eventId, EventLevel level,
              const std::vector<std::string>& strings) override {
    std::lock_guard lock(mutex_);
    if (source.empty()) throw EventLogError("The event source has no name.");
    if (refused_) throw EventLogError("The event log is full.");
    entries_.push_back({source, eventId, level, strings});
  }

  std::vector<TRecordedEvent> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  // Every later write throws, until Refuse(false).
  void Refuse(bool refused = true) {
    std::lock_guard lock(mutex_);
    refused_ = refused;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<TRecordedEvent> entries_;
  bool refused_ = false;
};

}  // namespace tw
