#pragma once
// The system's services as the service control manager keeps them: the Win32
// services (own-process and shared-process ones, running or not) with their
// key and display names and state; starting and stopping one, reading and
// changing its start type, and deleting it.
//
// Names. A service is registered under its key name (the subkey of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services); its display name is
// what the system shows. Both compare without regard to letter case.
//
// Rights. Anyone may list services and read their state, but Windows refuses
// a program not run as administrator the right to start, stop, reconfigure or
// delete most of them: each such call then throws ServiceError with
// ServiceFault::Refused, never passes silently.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The current state, with the values of the Win32 SERVICE_* state codes.
// Unknown (0) is ours: the service or the manager could not be asked.
enum class ServiceState : uint32_t {
  Unknown = 0,
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

// Start types, with the values of the SERVICE_*_START codes (and of the
// "Start" value of the service's key).
enum class ServiceStartType : uint32_t {
  Boot = 0,
  System = 1,
  Auto = 2,
  Manual = 3,
  Disabled = 4,
};

struct ServiceStatus {
  ServiceState state = ServiceState::Unknown;
  // What a pending service reports of its progress: a counter it raises as
  // it goes on, and how long (milliseconds) it expects to need until the
  // counter rises again.
  uint32_t checkPoint = 0;
  uint32_t waitHint = 0;
};

struct ServiceEntry {
  std::string keyName;
  std::string displayName;
  ServiceStatus status;
};

enum class ServiceFault : uint8_t {
  Refused,         // the user lacks the right (access denied)
  Missing,         // no such service (or the manager is not there)
  AlreadyRunning,  // a start of a service that runs
  NotActive,       // a stop of a service that does not run
  Failed,          // any other refusal of the system
};

// A refused or failed call; what() is the system's message for it.
class ServiceError : public std::runtime_error {
 public:
  ServiceError(ServiceFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
  ServiceFault Fault() const { return fault_; }

 private:
  ServiceFault fault_;
};

class Services {
 public:
  virtual ~Services() = default;
  // Every Win32 service, running or not, in the manager's order; as many
  // calls as it takes, so none is left out however many there are.
  // ServiceError when the manager cannot be opened.
  virtual std::vector<ServiceEntry> Enumerate() = 0;
  // The key name of the service with that display name; "" when there is none.
  virtual std::string KeyName(std::string_view displayName) = 0;
  // The status; state Unknown when the service cannot be opened or asked.
  virtual ServiceStatus QueryStatus(std::string_view keyName) = 0;
  // Asks the manager to start the service and returns at once (the service
  // is then normally StartPending). ServiceError when refused.
  virtual void Start(std::string_view keyName) = 0;
  // Sends the service the stop control; returns the status it answered with
  // (normally StopPending). ServiceError when refused.
  virtual ServiceStatus Stop(std::string_view keyName) = 0;
  // The start type as the manager has it; nothing when it cannot be read.
  virtual std::optional<ServiceStartType> StartType(std::string_view keyName) = 0;
  // Changes the start type through the manager, which writes the service's
  // "Start" value itself. ServiceError when refused.
  virtual void SetStartType(std::string_view keyName, ServiceStartType type) = 0;
  // Marks the service for deletion: the manager removes it and its key once
  // it has stopped and no program holds it open. ServiceError when refused.
  virtual void Delete(std::string_view keyName) = 0;
};

}  // namespace tw
