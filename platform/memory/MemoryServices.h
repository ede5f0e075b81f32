#pragma once
// An in-memory service control manager for tests. Services are added with
// their key in the registry (as an installer makes them: "Type", "Start",
// "ImagePath"), and the fake keeps the key as the manager does: a start-type
// change writes "Start", a deleted service loses its key once it has stopped.
//
// Rights, as Windows gives them: a standard user (the default) lists
// services and reads their state and start type, but every start, stop,
// start-type change and deletion is refused (ServiceFault::Refused); an
// administrator may do all of them.
//
// Pending states: a start or stop leaves the service pending; every status
// query then raises its check point by one, and once it reaches the steps the
// test gave (SetProgress), the service is in its new state. A service can
// also be made to hang (pending for ever, its check point still), to fail
// (stopped again where it should run) or to refuse to be asked at all.
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/memory/MemoryRegistry.h"

namespace tw {

class MemoryServices final : public Services {
 public:
  enum class User { Standard, Administrator };
  // How a start or stop of a service goes on.
  struct Progress {
    int steps = 0;          // queries until the new state; 0: at once
    uint32_t waitHint = 0;  // what the service reports while pending
    bool hang = false;      // stays pending with the same check point
    bool fail = false;      // a start ends stopped
  };

  // `registry` (may be null) receives the services' keys.
  explicit MemoryServices(MemoryRegistry* registry = nullptr, User user = User::Standard);
  ~MemoryServices() override;

  std::vector<ServiceEntry> Enumerate() override;
  std::string KeyName(std::string_view displayName) override;
  ServiceStatus QueryStatus(std::string_view keyName) override;
  void Start(std::string_view keyName) override;
  ServiceStatus Stop(std::string_view keyName) override;
  std::optional<ServiceStartType> StartType(std::string_view keyName) override;
  void SetStartType(std::string_view keyName, ServiceStartType type) override;
  void Delete(std::string_view keyName) override;

  // The same services as the other kind of user sees them; valid while this
  // object lives.
  MemoryServices& Administrator() { return As(User::Administrator); }
  MemoryServices& StandardUser() { return As(User::Standard); }

  // Test set-up. Adds a stopped or running service and its key.
  void Add(const std::string& keyName, const std::string& displayName, const std::string& imagePath,
           ServiceStartType start = ServiceStartType::Manual, ServiceState state = ServiceState::Stopped);
  void SetState(std::string_view keyName, ServiceState state, uint32_t checkPoint = 0, uint32_t waitHint = 0);
  void SetProgress(std::string_view keyName, Progress progress);
  // The service cannot be opened: its state reads Unknown, every call on it
  // is refused.
  void DenyAccess(std::string_view keyName);
  // The manager cannot be opened: listing throws, states read Unknown.
  void SetManagerUnavailable(bool unavailable);

  // Inspection: how many status queries were made, and whether the service
  // is still there.
  int QueryCount() const;
  bool Exists(std::string_view keyName) const;

  struct State;

 private:
  MemoryServices(std::shared_ptr<State> state, MemoryRegistry* registry, User user);
  MemoryServices& As(User user);
  struct Service;
  Service& Find(std::string_view keyName, bool change);

  std::shared_ptr<State> state_;
  MemoryRegistry* registry_;
  User user_;
  std::unique_ptr<MemoryServices> otherUser_;
};

}  // namespace tw
