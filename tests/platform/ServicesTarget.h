#pragma once
// What the service contract suite runs against: the fake manager, or the
// real one (under Wine) with a test service of ours installed for each test.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/memory/MemoryServices.h"

namespace tw::testing {

class ServicesTarget {
 public:
  virtual ~ServicesTarget() = default;
  // The manager as an administrator uses it, and the registry beside it.
  virtual Services& Get() = 0;
  virtual Registry& RegistryOf() = 0;
  // The manager as a program not run as administrator sees it; nullptr when
  // the target cannot show one (Wine runs as root).
  virtual Services* StandardUser() = 0;
  // Installs the test service under a fresh key name, stopped, started by
  // hand, and returns the key name; the target removes what is left of it.
  virtual std::string Install(const std::string& displayName) = 0;
  // Gives a pending service time to go on.
  virtual void Pause() = 0;
};

struct ServicesTargetFactory {
  std::string name;
  std::function<std::unique_ptr<ServicesTarget>()> make;
};
inline void PrintTo(const ServicesTargetFactory& factory, std::ostream* out) { *out << factory.name; }

class MemoryServicesTarget final : public ServicesTarget {
 public:
  Services& Get() override { return services_.Administrator(); }
  Registry& RegistryOf() override { return registry_.Administrator(); }
  Services* StandardUser() override { return &services_.StandardUser(); }
  std::string Install(const std::string& displayName) override {
    const std::string key = "TwContract" + std::to_string(++count_);
    services_.Add(key, displayName, "C:\\Tests\\tw_testservice.exe");
    // As the real test service: one pending step each way.
    services_.SetProgress(key, {1, 500});
    return key;
  }
  void Pause() override {}

 private:
  MemoryRegistry registry_;
  MemoryServices services_{&registry_};
  int count_ = 0;
};

// The targets of this build: the fake always, the real manager on Windows.
std::vector<ServicesTargetFactory> ServicesTargets();

}  // namespace tw::testing
