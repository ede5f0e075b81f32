// One contract for the Task Scheduler, run on the fake and (in the Windows
// build, under Wine) on the real one, with tasks registered from our own XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/TaskDefinition.h"
#include "tests/platform/ScheduledTasksTarget.h"

namespace tw::testing {
namespace {

std::string TaskXml(const std::string& author, bool hidden) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo><Author>)") +
         author + R"(</Author></RegistrationInfo>
  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>
  <Settings><Enabled>true</Enabled><Hidden>)" +
         (hidden ? "true" : "false") + R"(</Hidden></Settings>
  <Actions Context="Author"><Exec><Command>"C:\Program Files\Tidewall Tests\helper.exe"</Command><Arguments>idle</Arguments></Exec></Actions>
</Task>
)";
}

class ScheduledTasksContract : public ::testing::TestWithParam<ScheduledTasksTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  void TearDown() override { target_.reset(); }
  ScheduledTasks& T() { return target_->Get(); }

  std::optional<RegisteredTask> Listed(const std::string& path) {
    for (RegisteredTask& task : T().List())
      if (task.path == path) return task;
    return std::nullopt;
  }
  static TaskFault FaultOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const TaskError& error) {
      EXPECT_STRNE(error.what(), "");
      return error.Fault();
    }
    ADD_FAILURE() << "no TaskError";
    return TaskFault::Failed;
  }

  std::unique_ptr<ScheduledTasksTarget> target_;
};

TEST_P(ScheduledTasksContract, ATaskRegisteredFromXmlIsListedHiddenInItsFolderThenDeleted) {
  const std::string path = target_->FreshPath("Hidden Probe");
  T().Register(path, TaskXml("Tidewall Contract", true));
  auto task = Listed(path);
  ASSERT_TRUE(task) << "a hidden task is listed too";
  EXPECT_EQ(task->name, "Hidden Probe");
  EXPECT_TRUE(task->enabled);
  EXPECT_NE(task->state, TaskState::Disabled);
  const TaskDefinition definition = ReadTaskDefinition(task->xml);
  ASSERT_TRUE(definition.readable) << task->xml;
  EXPECT_EQ(definition.author, "Tidewall Contract");
  EXPECT_TRUE(definition.hidden);
  if (target_->KeepsWholeDefinitions()) {
    ASSERT_EQ(definition.actions.size(), 1u);
    EXPECT_EQ(definition.actions[0].path, "\"C:\\Program Files\\Tidewall Tests\\helper.exe\"");
    EXPECT_EQ(definition.actions[0].arguments, "idle");
    ASSERT_EQ(definition.triggers.size(), 1u);
    EXPECT_EQ(definition.triggers[0].kind, TaskTriggerKind::Logon);
  }

  // Registering again at the path replaces the task.
  T().Register(path, TaskXml("Tidewall Contract Again", false));
  task = Listed(path);
  ASSERT_TRUE(task);
  EXPECT_EQ(ReadTaskDefinition(task->xml).author, "Tidewall Contract Again");
  EXPECT_FALSE(ReadTaskDefinition(task->xml).hidden);

  T().Delete(path);
  EXPECT_FALSE(Listed(path));
  EXPECT_EQ(FaultOf([&] { T().Delete(path); }), TaskFault::Missing);
}

TEST_P(ScheduledTasksContract, ADamagedDefinitionIsRefusedAndRegistersNothing) {
  const std::string path = target_->FreshPath("Damaged");
  EXPECT_EQ(FaultOf([&] { T().Register(path, "<Task><Actions><oops"); }), TaskFault::Invalid);
  EXPECT_FALSE(Listed(path));
}

TEST_P(ScheduledTasksContract, ADisabledTaskReadsDisabledUntilEnabledAgain) {
  const std::string path = target_->FreshPath("Switched");
  T().Register(path, TaskXml("Tidewall Contract", false));
  if (!target_->KeepsWholeDefinitions()) {
    // Wine takes the change and makes none: the adapter says so rather than
    // report it done.
    EXPECT_EQ(FaultOf([&] { T().SetEnabled(path, false); }), TaskFault::Failed);
    GTEST_SKIP() << "Wine's Task Scheduler does not change a task's enabled state";
  }
  T().SetEnabled(path, false);
  auto task = Listed(path);
  ASSERT_TRUE(task);
  EXPECT_FALSE(task->enabled);
  EXPECT_EQ(task->state, TaskState::Disabled);
  EXPECT_FALSE(ReadTaskDefinition(task->xml).enabled) << "the definition carries the state, so a backup keeps it";
  T().SetEnabled(path, true);
  task = Listed(path);
  ASSERT_TRUE(task);
  EXPECT_TRUE(task->enabled);
  EXPECT_EQ(FaultOf([&] { T().SetEnabled(path + "Missing", true); }), TaskFault::Missing);
}

TEST_P(ScheduledTasksContract, AStandardUserMayNotChangeWindowsOwnOrTheMachinesTasks) {
  ScheduledTasks* user = target_->StandardUser();
  if (!user) GTEST_SKIP() << "Wine runs every program as an administrator";
  const std::string windows = "\\Microsoft\\Windows\\Tidewall Contract";
  target_->AddWindowsTask(windows, TaskXml("Microsoft Corporation", false));
  const std::string machine = target_->FreshPath("Machine");
  T().Register(machine, TaskXml("Administrator", false));
  for (const std::string& path : {windows, machine}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FaultOf([&] { user->SetEnabled(path, false); }), TaskFault::Refused);
    EXPECT_EQ(FaultOf([&] { user->Delete(path); }), TaskFault::Refused);
    EXPECT_EQ(FaultOf([&] { user->Register(path, TaskXml("Spy", false)); }), TaskFault::Refused);
    ASSERT_TRUE(Listed(path)) << "still listed to everyone";
    EXPECT_NE(ReadTaskDefinition(Listed(path)->xml).author, "Spy");
  }
  // The user's own task is the user's to change.
  const std::string own = target_->FreshPath("Own");
  user->Register(own, TaskXml("User", false));
  user->SetEnabled(own, false);
  user->Delete(own);
  EXPECT_FALSE(Listed(own));
}

INSTANTIATE_TEST_SUITE_P(Targets, ScheduledTasksContract, ::testing::ValuesIn(ScheduledTasksTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tw::testing
