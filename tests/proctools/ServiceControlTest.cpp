#include "proctools/ServiceControl.h"

#include <gtest/gtest.h>

#include <deque>

namespace tw {
namespace {

using std::chrono::milliseconds;

// A manager whose service answers each status query with the next scripted
// status (the last one for ever) and whose start and stop calls fail as told.
class ScriptedServices final : public Services {
 public:
  std::deque<ServiceStatus> statuses;
  std::optional<ServiceError> startError, stopError;
  ServiceStatus stopAnswer{ServiceState::StopPending, 0, 0};

  std::vector<ServiceEntry> Enumerate() override { return {}; }
  std::string KeyName(std::string_view) override { return {}; }
  ServiceStatus QueryStatus(std::string_view) override {
    const ServiceStatus status = statuses.front();
    if (statuses.size() > 1) statuses.pop_front();
    return status;
  }
  void Start(std::string_view) override {
    if (startError) throw *startError;
  }
  ServiceStatus Stop(std::string_view) override {
    if (stopError) throw *stopError;
    return stopAnswer;
  }
  std::optional<ServiceStartType> StartType(std::string_view) override { return std::nullopt; }
  void SetStartType(std::string_view, ServiceStartType) override {}
  void Delete(std::string_view) override {}
};

constexpr ServiceState kStartPending = ServiceState::StartPending;
constexpr ServiceState kStopPending = ServiceState::StopPending;
constexpr ServiceState kRunning = ServiceState::Running;
constexpr ServiceState kStopped = ServiceState::Stopped;

struct WaitCase {
  const char* name;
  bool start;
  std::vector<ServiceStatus> statuses;
  ServiceControlResult result;
  std::vector<long> pauses;  // milliseconds of each pause handed to the caller
  const char* message;       // part of the message; "" for none
};

class ServiceWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ServiceWaitTest, EndsAsTheServiceReportsWithClampedPauses) {
  const WaitCase& c = GetParam();
  ScriptedServices services;
  services.statuses.assign(c.statuses.begin(), c.statuses.end());
  // A stop's first status is the one the stop control answers with.
  if (!c.start) {
    services.stopAnswer = services.statuses.front();
    services.statuses.pop_front();
  }
  std::vector<long> pauses;
  const ServicePause pause = [&](milliseconds step) { pauses.push_back(static_cast<long>(step.count())); };
  const auto outcome = c.start ? ServiceStart(services, "Svc", pause, milliseconds(3000))
                               : ServiceStop(services, "Svc", pause, milliseconds(3000));
  EXPECT_EQ(outcome.Result, c.result);
  EXPECT_EQ(pauses, c.pauses);
  EXPECT_NE(outcome.Message.find(c.message), std::string::npos) << outcome.Message;
  if (c.result == ServiceControlResult::Done) {
    EXPECT_EQ(outcome.Message, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceWaitTest,
    ::testing::Values(
        WaitCase{"RunsAtOnce", true, {{kRunning, 0, 0}}, ServiceControlResult::Done, {}, ""},
        WaitCase{"LongHintsPauseAtMostASecond",
                 true,
                 {{kStartPending, 1, 30000}, {kStartPending, 2, 30000}, {kRunning, 0, 0}},
                 ServiceControlResult::Done,
                 {1000, 1000},
                 ""},
        WaitCase{"NoHintPausesBriefly", true, {{kStartPending, 0, 0}, {kRunning, 0, 0}}, ServiceControlResult::Done,
                 {100}, ""},
        WaitCase{"HangingStartEndsAtTheLimit",
                 true,
                 {{kStartPending, 4, 800}},
                 ServiceControlResult::TimedOut,
                 {800, 800, 800, 600},
                 "did not start within 3 seconds"},
        WaitCase{"StartThatFallsBackToStopped", true, {{kStartPending, 1, 200}, {kStopped, 0, 0}},
                 ServiceControlResult::Failed, {200}, "stopped again while it was starting"},
        WaitCase{"FallingCheckPointEndsTheWait", true, {{kStartPending, 5, 200}, {kStartPending, 2, 200}},
                 ServiceControlResult::Failed, {200}, "stopped reporting progress"},
        WaitCase{"UnreadableStateEndsTheWait", true, {{kStartPending, 1, 200}, {ServiceState::Unknown, 0, 0}},
                 ServiceControlResult::Failed, {200}, "could not be read"},
        WaitCase{"StopWaitsOutARunningService",
                 false,
                 {{kRunning, 0, 0}, {kStopPending, 1, 300}, {kStopped, 0, 0}},
                 ServiceControlResult::Done,
                 {100, 300},
                 ""},
        WaitCase{"HangingStopEndsAtTheLimit", false, {{kStopPending, 1, 5000}, {kStopPending, 1, 5000}}, ServiceControlResult::TimedOut,
                 {1000, 1000, 1000}, "did not stop within 3 seconds"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ServiceControlTest, RepeatedRequestsCountAsDoneAndRefusalsCarryTheSystemsMessage) {
  ScriptedServices services;
  services.statuses = {{kRunning, 0, 0}};
  services.startError = ServiceError(ServiceFault::AlreadyRunning, "An instance of the service is already running.");
  EXPECT_EQ(ServiceStart(services, "Svc", {}).Result, ServiceControlResult::Done);

  services.statuses = {{kStopped, 0, 0}};
  services.stopError = ServiceError(ServiceFault::NotActive, "The service has not been started.");
  EXPECT_EQ(ServiceStop(services, "Svc", {}).Result, ServiceControlResult::Done);

  services.startError = ServiceError(ServiceFault::Refused, "Access is denied.");
  services.stopError = services.startError;
  const auto start = ServiceStart(services, "Svc", {});
  const auto stop = ServiceStop(services, "Svc", {});
  EXPECT_EQ(start.Result, ServiceControlResult::Failed);
  EXPECT_EQ(start.Message, "The service Svc could not be started: Access is denied.");
  EXPECT_EQ(stop.Message, "The service Svc could not be stopped: Access is denied.");
}

}  // namespace
}  // namespace tw
