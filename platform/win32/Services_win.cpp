// The service control manager: each call opens the manager and the service
// with the rights it needs, no more, so a program not run as administrator
// still lists services and reads their state.
#include <windows.h>

#include <memory>

#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

struct HandleCloser {
  void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, HandleCloser>;

std::string SystemMessage(DWORD code) {
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length ? std::string(buffer, length) : "Error " + std::to_string(code) + ".";
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

[[noreturn]] void ThrowLastError() {
  const DWORD code = GetLastError();
  ServiceFault fault = ServiceFault::Failed;
  switch (code) {
    case ERROR_ACCESS_DENIED: fault = ServiceFault::Refused; break;
    case ERROR_SERVICE_DOES_NOT_EXIST:
    case ERROR_INVALID_NAME: fault = ServiceFault::Missing; break;
    case ERROR_SERVICE_ALREADY_RUNNING: fault = ServiceFault::AlreadyRunning; break;
    case ERROR_SERVICE_NOT_ACTIVE: fault = ServiceFault::NotActive; break;
    default: break;
  }
  throw ServiceError(fault, SystemMessage(code));
}

ServiceStatus ToStatus(const SERVICE_STATUS& status) {
  return {static_cast<ServiceState>(status.dwCurrentState), status.dwCheckPoint, status.dwWaitHint};
}

ServiceHandle OpenManager(DWORD access) {
  ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, access));
  if (!manager) ThrowLastError();
  return manager;
}

// The manager stays open while the service handle is used.
struct OpenedService {
  ServiceHandle manager;
  ServiceHandle service;
};

OpenedService OpenServiceFor(std::string_view keyName, DWORD access) {
  OpenedService opened{OpenManager(SC_MANAGER_CONNECT), nullptr};
  const std::string name(keyName);
  opened.service.reset(OpenServiceA(opened.manager.get(), name.c_str(), access));
  if (!opened.service) ThrowLastError();
  return opened;
}

class Win32Services final : public Services {
 public:
  std::vector<ServiceEntry> Enumerate() override {
    const ServiceHandle manager = OpenManager(SC_MANAGER_ENUMERATE_SERVICE);
    std::vector<ServiceEntry> entries;
    std::vector<char> buffer(64 * 1024);
    DWORD resume = 0;
    for (;;) {
      DWORD needed = 0, returned = 0;
      const BOOL done = EnumServicesStatusA(manager.get(), SERVICE_WIN32, SERVICE_STATE_ALL,
                                            reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data()),
                                            static_cast<DWORD>(buffer.size()), &needed, &returned, &resume);
      if (!done && GetLastError() != ERROR_MORE_DATA) ThrowLastError();
      const auto* list = reinterpret_cast<const ENUM_SERVICE_STATUSA*>(buffer.data());
      for (DWORD i = 0; i < returned; ++i)
        entries.push_back({list[i].lpServiceName ? list[i].lpServiceName : "",
                           list[i].lpDisplayName ? list[i].lpDisplayName : "", ToStatus(list[i].ServiceStatus)});
      if (done) return entries;
      // More to come from the resume point; grow when not even one entry fitted.
      if (returned == 0) {
        if (needed <= buffer.size() || needed > 16 * 1024 * 1024) ThrowLastError();
        buffer.resize(needed);
      }
    }
  }

  std::string KeyName(std::string_view displayName) override {
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return {};
    const std::string display(displayName);
    std::vector<char> name(257);
    DWORD size = static_cast<DWORD>(name.size());
    if (!GetServiceKeyNameA(manager.get(), display.c_str(), name.data(), &size)) {
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size > 64 * 1024) return {};
      name.resize(size + 1);
      size = static_cast<DWORD>(name.size());
      if (!GetServiceKeyNameA(manager.get(), display.c_str(), name.data(), &size)) return {};
    }
    return std::string(name.data());
  }

  ServiceStatus QueryStatus(std::string_view keyName) override {
    try {
      const OpenedService opened = OpenServiceFor(keyName, SERVICE_QUERY_STATUS);
      SERVICE_STATUS status{};
      if (!QueryServiceStatus(opened.service.get(), &status)) return {};
      return ToStatus(status);
    } catch (const ServiceError&) {
      return {};
    }
  }

  void Start(std::string_view keyName) override {
    const OpenedService opened = OpenServiceFor(keyName, SERVICE_START);
    if (!StartServiceA(opened.service.get(), 0, nullptr)) ThrowLastError();
  }

  ServiceStatus Stop(std::string_view keyName) override {
    const OpenedService opened = OpenServiceFor(keyName, SERVICE_STOP);
    SERVICE_STATUS status{};
    if (!ControlService(opened.service.get(), SERVICE_CONTROL_STOP, &status)) ThrowLastError();
    return ToStatus(status);
  }

  std::optional<ServiceStartType> StartType(std::string_view keyName) override {
    try {
      const OpenedService opened = OpenServiceFor(keyName, SERVICE_QUERY_CONFIG);
      DWORD needed = 0;
      QueryServiceConfigA(opened.service.get(), nullptr, 0, &needed);
      if (needed == 0 || needed > 64 * 1024) return std::nullopt;
      std::vector<char> buffer(needed);
      auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
      if (!QueryServiceConfigA(opened.service.get(), config, needed, &needed)) return std::nullopt;
      return static_cast<ServiceStartType>(config->dwStartType);
    } catch (const ServiceError&) {
      return std::nullopt;
    }
  }

  void SetStartType(std::string_view keyName, ServiceStartType type) override {
    const OpenedService opened = OpenServiceFor(keyName, SERVICE_CHANGE_CONFIG);
    if (!ChangeServiceConfigA(opened.service.get(), SERVICE_NO_CHANGE, static_cast<DWORD>(type), SERVICE_NO_CHANGE,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
      ThrowLastError();
  }

  void Delete(std::string_view keyName) override {
    const OpenedService opened = OpenServiceFor(keyName, DELETE);
    if (!DeleteService(opened.service.get())) ThrowLastError();
  }
};

}  // namespace

std::unique_ptr<Services> CreateWin32Services() { return std::make_unique<Win32Services>(); }

}  // namespace tw
