#include "platform/memory/MemoryServices.h"

#include <algorithm>

#include "common/Text.h"

namespace tw {

namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";

// The system's own messages for the refusals the fake models.
constexpr char kAccessDenied[] = "Access is denied.";
constexpr char kNoService[] = "The specified service does not exist as an installed service.";
constexpr char kNoManager[] = "The RPC server is unavailable.";
constexpr char kAlreadyRunning[] = "An instance of the service is already running.";
constexpr char kNotActive[] = "The service has not been started.";
constexpr char kDisabled[] =
    "The service cannot be started, either because it is disabled or because it has no enabled devices "
    "associated with it.";
constexpr char kMarked[] = "The specified service has been marked for deletion.";

bool IsPending(ServiceState state) {
  return state == ServiceState::StartPending || state == ServiceState::StopPending ||
         state == ServiceState::ContinuePending || state == ServiceState::PausePending;
}

}  // namespace

struct MemoryServices::Service {
  std::string keyName;
  std::string displayName;
  ServiceStartType start = ServiceStartType::Manual;
  ServiceStatus status{ServiceState::Stopped, 0, 0};
  ServiceState target = ServiceState::Stopped;  // where a pending state leads
  Progress progress;
  bool denied = false;
  bool markedForDelete = false;
};

struct MemoryServices::State {
  std::vector<Service> services;
  bool managerUnavailable = false;
  int queries = 0;
};

MemoryServices::MemoryServices(MemoryRegistry* registry, User user)
    : MemoryServices(std::make_shared<State>(), registry, user) {}

MemoryServices::MemoryServices(std::shared_ptr<State> state, MemoryRegistry* registry, User user)
    : state_(std::move(state)), registry_(registry), user_(user) {}

MemoryServices::~MemoryServices() = default;

MemoryServices& MemoryServices::As(User user) {
  if (user == user_) return *this;
  if (!otherUser_) otherUser_.reset(new MemoryServices(state_, registry_, user));
  return *otherUser_;
}

MemoryServices::Service& MemoryServices::Find(std::string_view keyName, bool change) {
  if (state_->managerUnavailable) throw ServiceError(ServiceFault::Missing, kNoManager);
  auto it = std::find_if(state_->services.begin(), state_->services.end(),
                         [&](const Service& s) { return AsciiEqualsNoCase(s.keyName, keyName); });
  if (it == state_->services.end()) throw ServiceError(ServiceFault::Missing, kNoService);
  if (it->denied || (change && user_ == User::Standard)) throw ServiceError(ServiceFault::Refused, kAccessDenied);
  return *it;
}

std::vector<ServiceEntry> MemoryServices::Enumerate() {
  if (state_->managerUnavailable) throw ServiceError(ServiceFault::Missing, kNoManager);
  std::vector<ServiceEntry> entries;
  for (const Service& service : state_->services)
    entries.push_back({service.keyName, service.displayName, service.status});
  return entries;
}

std::string MemoryServices::KeyName(std::string_view displayName) {
  if (state_->managerUnavailable) return {};
  for (const Service& service : state_->services)
    if (AsciiEqualsNoCase(service.displayName, displayName)) return service.keyName;
  return {};
}

ServiceStatus MemoryServices::QueryStatus(std::string_view keyName) {
  ++state_->queries;
  Service* service = nullptr;
  try {
    service = &Find(keyName, false);
  } catch (const ServiceError&) {
    return {};
  }
  ServiceStatus& status = service->status;
  if (IsPending(status.state) && !service->progress.hang) {
    if (++status.checkPoint >= static_cast<uint32_t>(service->progress.steps)) {
      const bool failed = service->progress.fail && service->target == ServiceState::Running;
      status = {failed ? ServiceState::Stopped : service->target, 0, 0};
    }
  }
  const ServiceStatus answer = service->status;
  if (service->markedForDelete && answer.state == ServiceState::Stopped) {
    const std::string key = service->keyName;
    std::erase_if(state_->services, [&](const Service& s) { return &s == service; });
    if (registry_) registry_->Administrator().DeleteKey(RegRoot::LocalMachine, kServicesKey + key);
  }
  return answer;
}

void MemoryServices::Start(std::string_view keyName) {
  Service& service = Find(keyName, true);
  if (service.markedForDelete) throw ServiceError(ServiceFault::Failed, kMarked);
  if (service.status.state != ServiceState::Stopped) throw ServiceError(ServiceFault::AlreadyRunning, kAlreadyRunning);
  if (service.start == ServiceStartType::Disabled) throw ServiceError(ServiceFault::Failed, kDisabled);
  service.target = ServiceState::Running;
  service.status = {ServiceState::StartPending, 0, service.progress.waitHint};
  if (service.progress.steps == 0 && !service.progress.hang)
    service.status = {service.progress.fail ? ServiceState::Stopped : ServiceState::Running, 0, 0};
}

ServiceStatus MemoryServices::Stop(std::string_view keyName) {
  Service& service = Find(keyName, true);
  if (service.status.state == ServiceState::Stopped) throw ServiceError(ServiceFault::NotActive, kNotActive);
  service.target = ServiceState::Stopped;
  service.status = {ServiceState::StopPending, 0, service.progress.waitHint};
  if (service.progress.steps == 0 && !service.progress.hang) service.status = {ServiceState::Stopped, 0, 0};
  return service.status;
}

std::optional<ServiceStartType> MemoryServices::StartType(std::string_view keyName) {
  try {
    return Find(keyName, false).start;
  } catch (const ServiceError&) {
    return std::nullopt;
  }
}

void MemoryServices::SetStartType(std::string_view keyName, ServiceStartType type) {
  Service& service = Find(keyName, true);
  if (service.markedForDelete) throw ServiceError(ServiceFault::Failed, kMarked);
  service.start = type;
  if (!registry_) return;
  if (auto key = registry_->Administrator().CreateKey(RegRoot::LocalMachine, kServicesKey + service.keyName))
    key->WriteInteger("Start", static_cast<uint32_t>(type));
}

void MemoryServices::Delete(std::string_view keyName) {
  Service& service = Find(keyName, true);
  if (service.markedForDelete) throw ServiceError(ServiceFault::Failed, kMarked);
  service.markedForDelete = true;
  // A stopped service goes at once; a running one when it stops.
  if (service.status.state == ServiceState::Stopped) {
    const std::string key = service.keyName;
    std::erase_if(state_->services, [&](const Service& s) { return &s == &service; });
    if (registry_) registry_->Administrator().DeleteKey(RegRoot::LocalMachine, kServicesKey + key);
  }
}

void MemoryServices::Add(const std::string& keyName, const std::string& displayName, const std::string& imagePath,
                         ServiceStartType start, ServiceState state) {
  Service service;
  service.keyName = keyName;
  service.displayName = displayName;
  service.start = start;
  service.status = {state, 0, 0};
  state_->services.push_back(std::move(service));
  if (!registry_) return;
  auto key = registry_->Administrator().CreateKey(RegRoot::LocalMachine, kServicesKey + keyName);
  if (!key) return;
  key->WriteInteger("Type", 0x10);
  key->WriteInteger("Start", static_cast<uint32_t>(start));
  key->WriteString("ImagePath", imagePath, RegType::ExpandString);
  key->WriteString("DisplayName", displayName);
}

void MemoryServices::SetState(std::string_view keyName, ServiceState state, uint32_t checkPoint, uint32_t waitHint) {
  Service& service = As(User::Administrator).Find(keyName, false);
  service.status = {state, checkPoint, waitHint};
  service.target = state == ServiceState::StopPending ? ServiceState::Stopped : ServiceState::Running;
}

void MemoryServices::SetProgress(std::string_view keyName, Progress progress) {
  As(User::Administrator).Find(keyName, false).progress = progress;
}

void MemoryServices::DenyAccess(std::string_view keyName) { As(User::Administrator).Find(keyName, false).denied = true; }

void MemoryServices::SetManagerUnavailable(bool unavailable) { state_->managerUnavailable = unavailable; }

int MemoryServices::QueryCount() const { return state_->queries; }

bool MemoryServices::Exists(std::string_view keyName) const {
  return std::any_of(state_->services.begin(), state_->services.end(),
                     [&](const Service& s) { return AsciiEqualsNoCase(s.keyName, keyName); });
}

}  // namespace tw
