// The real service control manager with tw_testservice.exe (built beside the
// test programs) installed under a fresh name for each test, and removed again.
#include <windows.h>

#include <atomic>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/ServicesTarget.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

class Win32ServicesTarget final : public ServicesTarget {
 public:
  ~Win32ServicesTarget() override {
    for (const std::string& key : installed_) {
      try {
        if (services_->QueryStatus(key).state != ServiceState::Stopped) services_->Stop(key);
      } catch (const ServiceError&) {
      }
      for (int i = 0; i < 100 && services_->QueryStatus(key).state == ServiceState::StopPending; ++i) Sleep(50);
      try {
        services_->Delete(key);
      } catch (const ServiceError&) {
      }
    }
  }
  Services& Get() override { return *services_; }
  Registry& RegistryOf() override { return *registry_; }
  Services* StandardUser() override { return nullptr; }
  std::string Install(const std::string& displayName) override {
    static std::atomic<int> counter{0};
    const std::string key = "TwContract" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    if (!manager) return key;
    // Beside the test helper, which lies beside this test program.
    const std::string helper = TestHelperExe();
    std::string path = helper.substr(0, helper.find_last_of('\\') + 1);
    path.insert(path.begin(), '"');
    path.append("tw_testservice.exe\"");
    SC_HANDLE service = CreateServiceA(manager, key.c_str(), displayName.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                       path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service) {
      installed_.push_back(key);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return key;
  }
  void Pause() override { Sleep(50); }

 private:
  std::unique_ptr<Services> services_ = CreateWin32Services();
  std::unique_ptr<Registry> registry_ = CreateWin32Registry();
  std::vector<std::string> installed_;
};

}  // namespace

std::unique_ptr<ServicesTarget> MakeWin32ServicesTarget() { return std::make_unique<Win32ServicesTarget>(); }

}  // namespace tw::testing
