#pragma once
// Starting and stopping a service and waiting until it has got there. The
// wait is bounded: it ends on the wanted state, on a state that shows the
// service will not get there, on a failed query, on a check point that falls,
// or when the total limit has passed; each pause follows the service's wait
// hint, clamped, and is handed to the caller, which keeps its window
// answering while it waits.
#include <chrono>
#include <functional>
#include <string>

#include "platform/Services.h"

namespace tw {

inline constexpr std::chrono::milliseconds kServiceWaitLimit{30000};
inline constexpr std::chrono::milliseconds kShortestServicePause{100};
inline constexpr std::chrono::milliseconds kLongestServicePause{1000};

// One pause of a wait; the program sleeps while serving its messages.
using ServicePause = std::function<void(std::chrono::milliseconds)>;

enum class ServiceControlResult { Done, Failed, TimedOut };

struct TServiceControlOutcome {
  ServiceControlResult Result = ServiceControlResult::Failed;
  ServiceState State = ServiceState::Unknown;  // the last state read
  std::string Message;                         // why, for Failed and TimedOut
  bool Refused = false;                        // the manager refused this user its rights
};

// The pause for a wait hint: the hint, but no less than the shortest pause
// and no more than the longest.
std::chrono::milliseconds ServicePauseFor(uint32_t waitHint);

// Starts the service (one that runs already counts as started) and waits
// until it runs.
TServiceControlOutcome ServiceStart(Services& services, const std::string& keyName, const ServicePause& pause,
                                    std::chrono::milliseconds limit = kServiceWaitLimit);
// Stops the service (one that is stopped already counts as stopped) and
// waits until it has stopped.
TServiceControlOutcome ServiceStop(Services& services, const std::string& keyName, const ServicePause& pause,
                                   std::chrono::milliseconds limit = kServiceWaitLimit);

}  // namespace tw
