#pragma once
// What the event log contract runs against: the recording fake, or (in the
// Windows build) the real log, read back where the system lets the test do
// so (under Wine, from the trace of its stub: tests/support/CapturedEvents_win.h).
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory/MemoryEventLog.h"

namespace tw::testing {

class EventLogTarget {
 public:
  virtual ~EventLogTarget() = default;
  virtual EventLog& Get() = 0;
  // The entries written since the target was made, in order, once there
  // are `expected` of them (a log may show them a moment later); nothing
  // when the target cannot read its log back. The source is not shown by
  // every log ("?" then).
  virtual std::optional<std::vector<TRecordedEvent>> Written(size_t expected) = 0;
};

struct EventLogTargetFactory {
  std::string name;
  std::function<std::unique_ptr<EventLogTarget>()> make;
};
inline void PrintTo(const EventLogTargetFactory& factory, std::ostream* out) { *out << factory.name; }

class MemoryEventLogTarget final : public EventLogTarget {
 public:
  EventLog& Get() override { return log_; }
  std::optional<std::vector<TRecordedEvent>> Written(size_t) override { return log_.Entries(); }

 private:
  MemoryEventLog log_;
};

std::vector<EventLogTargetFactory> EventLogTargets();

}  // namespace tw::testing
