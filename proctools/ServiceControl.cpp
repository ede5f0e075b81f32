#include "proctools/ServiceControl.h"

#include <algorithm>

namespace tw {

namespace {

// Whether a service in `state`, asked to reach `target`, may still get there.
bool StillOnTheWay(ServiceState state, ServiceState target) {
  if (target == ServiceState::Running)
    return state == ServiceState::StartPending || state == ServiceState::ContinuePending;
  // A stop may find the service still running or starting until it answers.
  return state != ServiceState::Stopped && state != ServiceState::Unknown;
}

TServiceControlOutcome WaitFor(Services& services, const std::string& keyName, ServiceStatus status,
                               ServiceState target, const ServicePause& pause, std::chrono::milliseconds limit) {
  const bool starting = target == ServiceState::Running;
  const std::string verb = starting ? "start" : "stop";
  std::chrono::milliseconds waited{0};
  for (;;) {
    if (status.state == target) return {ServiceControlResult::Done, status.state, {}};
    if (status.state == ServiceState::Unknown)
      return {ServiceControlResult::Failed, status.state, "The state of the service " + keyName + " could not be read."};
    if (!StillOnTheWay(status.state, target))
      return {ServiceControlResult::Failed, status.state,
              "The service " + keyName + (starting ? " stopped again while it was starting." : " did not stop.")};
    if (waited >= limit)
      return {ServiceControlResult::TimedOut, status.state,
              "The service " + keyName + " did not " + verb + " within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " seconds."};
    const auto step = std::min(ServicePauseFor(status.waitHint), limit - waited);
    if (pause) pause(step);
    waited += step;
    const ServiceStatus next = services.QueryStatus(keyName);
    // A service that winds its progress back has given up.
    if (next.state == status.state && next.checkPoint < status.checkPoint)
      return {ServiceControlResult::Failed, next.state,
              "The service " + keyName + " stopped reporting progress and did not " + verb + "."};
    status = next;
  }
}

}  // namespace

std::chrono::milliseconds ServicePauseFor(uint32_t waitHint) {
  return std::clamp(std::chrono::milliseconds(waitHint), kShortestServicePause, kLongestServicePause);
}

TServiceControlOutcome ServiceStart(Services& services, const std::string& keyName, const ServicePause& pause,
                                    std::chrono::milliseconds limit) {
  try {
    services.Start(keyName);
  } catch (const ServiceError& error) {
    if (error.Fault() != ServiceFault::AlreadyRunning)
      return {ServiceControlResult::Failed, ServiceState::Unknown,
              "The service " + keyName + " could not be started: " + error.what(),
              error.Fault() == ServiceFault::Refused};
  }
  return WaitFor(services, keyName, services.QueryStatus(keyName), ServiceState::Running, pause, limit);
}

TServiceControlOutcome ServiceStop(Services& services, const std::string& keyName, const ServicePause& pause,
                                   std::chrono::milliseconds limit) {
  ServiceStatus status;
  try {
    status = services.Stop(keyName);
  } catch (const ServiceError& error) {
    if (error.Fault() != ServiceFault::NotActive)
      return {ServiceControlResult::Failed, ServiceState::Unknown,
              "The service " + keyName + " could not be stopped: " + error.what(),
              error.Fault() == ServiceFault::Refused};
    status = services.QueryStatus(keyName);
  }
  if (status.state == ServiceState::Unknown) status = services.QueryStatus(keyName);
  return WaitFor(services, keyName, status, ServiceState::Stopped, pause, limit);
}

}  // namespace tw
