// One contract for the service control manager, run on the fake and (in the
// Windows build, under Wine) on the real manager with our test service.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/ServicesTarget.h"

namespace tw::testing {
namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";

class ServicesContract : public ::testing::TestWithParam<ServicesTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  void TearDown() override { target_.reset(); }
  Services& S() { return target_->Get(); }

  // Polls until the service is in the state (or the polls run out).
  ServiceState WaitFor(const std::string& key, ServiceState wanted) {
    ServiceState state = ServiceState::Unknown;
    for (int i = 0; i < 200; ++i) {
      state = S().QueryStatus(key).state;
      if (state == wanted) break;
      target_->Pause();
    }
    return state;
  }
  static ServiceFault FaultOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const ServiceError& error) {
      EXPECT_STRNE(error.what(), "");
      return error.Fault();
    }
    ADD_FAILURE() << "no ServiceError";
    return ServiceFault::Failed;
  }
  std::optional<uint32_t> StartValue(const std::string& key) {
    auto opened = target_->RegistryOf().OpenKey(RegRoot::LocalMachine, kServicesKey + key, RegAccess::Read);
    if (!opened || !opened->ValueExists("Start")) return std::nullopt;
    return opened->ReadInteger("Start");
  }

  std::unique_ptr<ServicesTarget> target_;
};

TEST_P(ServicesContract, ListsAnInstalledServiceByKeyAndDisplayName) {
  const std::string key = target_->Install("Tidewall Contract Service");
  const auto entries = S().Enumerate();
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const ServiceEntry& e) { return e.keyName == key; });
  ASSERT_NE(it, entries.end());
  EXPECT_EQ(it->displayName, "Tidewall Contract Service");
  EXPECT_EQ(it->status.state, ServiceState::Stopped);

  EXPECT_EQ(S().KeyName("tidewall contract service"), key);
  EXPECT_EQ(S().KeyName("No Such Service Anywhere"), "");
  EXPECT_EQ(S().QueryStatus("NoSuchServiceAnywhere").state, ServiceState::Unknown);
  EXPECT_EQ(S().StartType("NoSuchServiceAnywhere"), std::nullopt);
}

TEST_P(ServicesContract, StartsAndStopsTellingARepeatedRequest) {
  const std::string key = target_->Install("Tidewall Start Stop");
  S().Start(key);
  EXPECT_EQ(WaitFor(key, ServiceState::Running), ServiceState::Running);
  EXPECT_EQ(FaultOf([&] { S().Start(key); }), ServiceFault::AlreadyRunning);

  const ServiceStatus answered = S().Stop(key);
  EXPECT_TRUE(answered.state == ServiceState::StopPending || answered.state == ServiceState::Stopped);
  EXPECT_EQ(WaitFor(key, ServiceState::Stopped), ServiceState::Stopped);
  EXPECT_EQ(FaultOf([&] { S().Stop(key); }), ServiceFault::NotActive);
}

TEST_P(ServicesContract, StartTypeChangesThroughTheManagerReachTheKey) {
  const std::string key = target_->Install("Tidewall Start Type");
  EXPECT_EQ(S().StartType(key), ServiceStartType::Manual);
  for (const ServiceStartType type : {ServiceStartType::Disabled, ServiceStartType::Auto, ServiceStartType::Manual}) {
    S().SetStartType(key, type);
    EXPECT_EQ(S().StartType(key), type);
    EXPECT_EQ(StartValue(key), static_cast<uint32_t>(type));
  }
  S().SetStartType(key, ServiceStartType::Disabled);
  EXPECT_EQ(FaultOf([&] { S().Start(key); }), ServiceFault::Failed);
}

TEST_P(ServicesContract, DeletedServiceIsGoneWithItsKey) {
  const std::string key = target_->Install("Tidewall Delete");
  S().Delete(key);
  for (int i = 0; i < 100 && StartValue(key); ++i) target_->Pause();
  const auto entries = S().Enumerate();
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [&](const ServiceEntry& e) { return e.keyName == key; }));
  EXPECT_EQ(S().QueryStatus(key).state, ServiceState::Unknown);
  EXPECT_FALSE(StartValue(key));
  EXPECT_EQ(FaultOf([&] { S().Delete(key); }), ServiceFault::Missing);
  EXPECT_EQ(FaultOf([&] { S().Start(key); }), ServiceFault::Missing);
}

TEST_P(ServicesContract, StandardUserReadsButChangesNothing) {
  Services* user = target_->StandardUser();
  if (!user) GTEST_SKIP() << "this target runs with every right";
  const std::string key = target_->Install("Tidewall Standard User");
  EXPECT_EQ(user->QueryStatus(key).state, ServiceState::Stopped);
  EXPECT_EQ(user->StartType(key), ServiceStartType::Manual);
  EXPECT_EQ(FaultOf([&] { user->Start(key); }), ServiceFault::Refused);
  EXPECT_EQ(FaultOf([&] { user->Stop(key); }), ServiceFault::Refused);
  EXPECT_EQ(FaultOf([&] { user->SetStartType(key, ServiceStartType::Disabled); }), ServiceFault::Refused);
  EXPECT_EQ(FaultOf([&] { user->Delete(key); }), ServiceFault::Refused);
  EXPECT_EQ(S().StartType(key), ServiceStartType::Manual);
  EXPECT_EQ(S().QueryStatus(key).state, ServiceState::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Targets, ServicesContract, ::testing::ValuesIn(ServicesTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
