// One contract for the process calls the process manager needs, run on the
// fake and (in the Windows build, under Wine) on the real system with a
// windowless program of ours.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/Text.h"
#include "tests/platform/ProcessesTarget.h"

namespace tw::testing {
namespace {

class ProcessesContract : public ::testing::TestWithParam<ProcessesTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  void TearDown() override { target_.reset(); }
  Processes& P() { return target_->Get(); }

  std::unique_ptr<ProcessesTarget> target_;
};

TEST_P(ProcessesContract, ListsEveryProcessOnceWithItsModulesProgramFirst) {
  std::string path;
  const uint32_t id = target_->Start(path);
  ASSERT_NE(id, 0u);
  auto ids = P().ProcessIds();
  EXPECT_TRUE(std::find(ids.begin(), ids.end(), id) != ids.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());

  const auto modules = P().Modules(id);
  ASSERT_TRUE(modules.has_value());
  ASSERT_GE(modules->size(), 2u);
  const ModuleEntry& program = modules->front();
  EXPECT_TRUE(AsciiEqualsNoCase(program.path, path)) << program.path;
  EXPECT_TRUE(AsciiEqualsNoCase(program.name, "tw_testhelper.exe")) << program.name;
  EXPECT_GT(program.imageSize, 0u);
  EXPECT_NE(program.entryPoint, 0u);
  // Every module names its file within its path, and the system's own
  // library is among them.
  bool kernel = false;
  for (const ModuleEntry& module : *modules) {
    EXPECT_TRUE(AsciiLower(module.path).ends_with(std::string("\\").append(AsciiLower(module.name)))) << module.path;
    EXPECT_GT(module.imageSize, 0u) << module.path;
    kernel = kernel || AsciiEqualsNoCase(module.name, "kernel32.dll");
  }
  EXPECT_TRUE(kernel);
}

TEST_P(ProcessesContract, EndsAProcessByItsIdentifierAndForgetsIt) {
  std::string path;
  const uint32_t id = target_->Start(path);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(P().Terminate(id));
  // The target still holds a handle to it, which keeps the ended process
  // openable (and, on Windows, its identifier listed): gone all the same.
  EXPECT_FALSE(P().Modules(id).has_value());
  EXPECT_FALSE(P().Terminate(id));
}

TEST_P(ProcessesContract, TheKernelsProcessesAndUnknownIdentifiersHaveNoModules) {
  for (const uint32_t id : {0u, 4u, 0xFFFFFFF0u}) EXPECT_FALSE(P().Modules(id).has_value()) << id;
  EXPECT_TRUE(IsIdleOrSystemProcess(0));
  EXPECT_TRUE(IsIdleOrSystemProcess(4));
  EXPECT_FALSE(IsIdleOrSystemProcess(8));
}

// Wine runs as root and the fake target is an administrator: the privilege is
// held, so switching it on and off both succeed.
TEST_P(ProcessesContract, AnAdministratorSwitchesTheDebugPrivilege) {
  EXPECT_TRUE(P().EnableDebugPrivilege(true));
  EXPECT_TRUE(P().EnableDebugPrivilege(false));
}

INSTANTIATE_TEST_SUITE_P(Targets, ProcessesContract, ::testing::ValuesIn(ProcessesTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
