// The real event log. Wine keeps none: what the test reads back is the trace
// of its stub, gathered by scripts/wine-run, and only the entries written
// since the target was made.
#include "platform/win32/Win32Platform.h"
#include "tests/platform/EventLogTarget.h"
#include "tests/support/CapturedEvents_win.h"

namespace tw::testing {
namespace {

class Win32EventLogTarget final : public EventLogTarget {
 public:
  Win32EventLogTarget() {
    if (const auto before = test::CapturedEvents()) seen_ = before->size();
  }
  EventLog& Get() override { return *log_; }
  std::optional<std::vector<TRecordedEvent>> Written(size_t expected) override {
    if (!test::CapturedEvents()) return std::nullopt;
    return test::CapturedEventsAfter(seen_, expected);
  }

 private:
  std::unique_ptr<EventLog> log_ = CreateWin32EventLog();
  size_t seen_ = 0;
};

}  // namespace

std::unique_ptr<EventLogTarget> MakeWin32EventLogTarget() { return std::make_unique<Win32EventLogTarget>(); }

}  // namespace tw::testing
