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
  const std::vector<ProcessEntry> snapshot = P().Snapshot();
  std::vector<uint32_t> ids;
  for (const ProcessEntry& process : snapshot) {
    ids.push_back(process.processId);
    if (process.processId == id) {
      EXPECT_TRUE(AsciiEqualsNoCase(process.exeFile, "tw_testhelper.exe")) << process.exeFile;
    }
  }
  EXPECT_TRUE(std::find(ids.begin(), ids.end(), id) != ids.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());

  const ProcessModules modules = P().Modules(id);
  ASSERT_EQ(modules.access, ProcessAccess::Opened);
  ASSERT_GE(modules.list.size(), 2u);
  const ModuleEntry& program = modules.list.front();
  EXPECT_TRUE(AsciiEqualsNoCase(program.path, path)) << program.path;
  EXPECT_TRUE(AsciiEqualsNoCase(program.name, "tw_testhelper.exe")) << program.name;
  EXPECT_GT(program.imageSize, 0u);
  EXPECT_NE(program.entryPoint, 0u);
  // Every module names its file within its path, and the system's own
  // library is among them.
  bool kernel = false;
  for (const ModuleEntry& module : modules.list) {
    EXPECT_TRUE(AsciiLower(module.path).ends_with(std::string("\\").append(AsciiLower(module.name)))) << module.path;
    EXPECT_GT(module.imageSize, 0u) << module.path;
    kernel = kernel || AsciiEqualsNoCase(module.name, "kernel32.dll");
  }
  EXPECT_TRUE(kernel);
}

// The listing and the handle tell the same start and program file, which is
// how a process is known again before it is ended through that handle.
TEST_P(ProcessesContract, AnOpenedProcessTellsItsStartAndFileAndEndsThroughItsHandle) {
  std::string path;
  const uint32_t id = target_->Start(path);
  ASSERT_NE(id, 0u);
  const ProcessModules listed = P().Modules(id);
  ASSERT_EQ(listed.access, ProcessAccess::Opened);
  EXPECT_NE(listed.creationTime, 0u);
  ASSERT_TRUE(listed.imagePath.has_value());
  EXPECT_TRUE(AsciiEqualsNoCase(*listed.imagePath, path)) << *listed.imagePath;

  OpenedProcess opened = P().Open(id);
  ASSERT_EQ(opened.access, ProcessAccess::Opened);
  ASSERT_TRUE(opened.handle);
  EXPECT_EQ(opened.handle->CreationTime(), listed.creationTime);
  EXPECT_EQ(opened.handle->ImagePath(), listed.imagePath);
  EXPECT_FALSE(opened.handle->Critical());
  EXPECT_TRUE(opened.handle->Terminate());
  // The handle (and the target's) keeps the ended process openable: gone
  // all the same, and ending it again finds it ended.
  const ProcessModules modules = P().Modules(id);
  EXPECT_EQ(modules.access, ProcessAccess::Gone);
  EXPECT_TRUE(modules.list.empty());
  EXPECT_EQ(P().Open(id).access, ProcessAccess::Gone);
  EXPECT_TRUE(opened.handle->Terminate());
}

TEST_P(ProcessesContract, TheKernelsProcessesAndUnknownIdentifiersHaveNoModules) {
  // Windows refuses even an administrator the system process (4); Wine has none.
  for (const uint32_t id : {0u, 4u}) {
    const ProcessModules modules = P().Modules(id);
    EXPECT_NE(modules.access, ProcessAccess::Opened) << id;
    EXPECT_TRUE(modules.list.empty()) << id;
  }
  EXPECT_EQ(P().Modules(0xFFFFFFF0u).access, ProcessAccess::Gone);
  EXPECT_EQ(P().Open(0xFFFFFFF0u).access, ProcessAccess::Gone);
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

// Windows refuses to open a process whose security shuts this program out,
// as it shuts out a program not run as administrator from elevated
// programs', services' and other users' processes: the adapter answers
// Refused, not Gone, and the snapshot still lists the process. (The debug
// privilege would let an administrator in on Windows, not under Wine; it is
// off here.)
TEST_P(ProcessesContract, AProcessThatShutsThisProgramOutIsListedButRefused) {
  std::string path;
  const uint32_t id = target_->StartShutOut(path);
  ASSERT_NE(id, 0u);
  const std::vector<ProcessEntry> snapshot = P().Snapshot();
  EXPECT_TRUE(std::any_of(snapshot.begin(), snapshot.end(), [&](const ProcessEntry& p) {
    return p.processId == id && AsciiEqualsNoCase(p.exeFile, "tw_testhelper.exe");
  }));
  EXPECT_TRUE(P().EnableDebugPrivilege(false));
  const ProcessModules modules = P().Modules(id);
  EXPECT_EQ(modules.access, ProcessAccess::Refused);
  EXPECT_TRUE(modules.list.empty());
  EXPECT_FALSE(modules.imagePath.has_value());
  const OpenedProcess opened = P().Open(id);
  EXPECT_EQ(opened.access, ProcessAccess::Refused);
  EXPECT_FALSE(opened.handle);
  EXPECT_EQ(P().Modules(id).access, ProcessAccess::Refused);  // still running
}

// What Windows gives a program not run as administrator: an elevated
// program's (or a service's, or another user's) process is in the snapshot
// but refuses to be opened, read or ended, which the adapter answers as
// Refused (OpenProcess fails with access denied), not as Gone. Wine runs
// every program as root with every right, so the real system cannot show a
// standard user here (the refusal itself is shown above); the fake does, and
// the real system would on Windows run without administrator rights.
TEST_P(ProcessesContract, AStandardUserSeesAnElevatedProcessButMayNotOpenIt) {
  Processes* user = target_->StandardUser();
  if (!user) GTEST_SKIP() << "Wine runs every program as root: no process refuses this one";
  std::string path;
  const uint32_t own = target_->Start(path);
  const uint32_t elevated = target_->StartElevated(path);
  ASSERT_NE(own, 0u);
  ASSERT_NE(elevated, 0u);
  const std::vector<ProcessEntry> snapshot = user->Snapshot();
  EXPECT_TRUE(std::any_of(snapshot.begin(), snapshot.end(), [&](const ProcessEntry& p) {
    return p.processId == elevated && AsciiEqualsNoCase(p.exeFile, "tw_testhelper.exe");
  }));

  EXPECT_FALSE(user->EnableDebugPrivilege(true));
  EXPECT_EQ(user->Modules(own).access, ProcessAccess::Opened);
  const ProcessModules refused = user->Modules(elevated);
  EXPECT_EQ(refused.access, ProcessAccess::Refused);
  EXPECT_TRUE(refused.list.empty());
  EXPECT_EQ(user->Open(elevated).access, ProcessAccess::Refused);

  // It still runs: an administrator with the debug privilege reads and ends it.
  ASSERT_TRUE(P().EnableDebugPrivilege(true));
  EXPECT_EQ(P().Modules(elevated).access, ProcessAccess::Opened);
  const OpenedProcess opened = P().Open(elevated);
  ASSERT_TRUE(opened.handle);
  EXPECT_TRUE(opened.handle->Terminate());
  EXPECT_EQ(user->Modules(elevated).access, ProcessAccess::Gone);
}

INSTANTIATE_TEST_SUITE_P(Targets, ProcessesContract, ::testing::ValuesIn(ProcessesTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
