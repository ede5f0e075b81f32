#pragma once
// What the task contract suite runs against: the fake Task Scheduler, or the
// real one (under Wine), where the target deletes what a test registered.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/ScheduledTasks.h"
#include "platform/memory/MemoryScheduledTasks.h"

namespace tw::testing {

class ScheduledTasksTarget {
 public:
  virtual ~ScheduledTasksTarget() = default;
  // The Task Scheduler as an administrator uses it.
  virtual ScheduledTasks& Get() = 0;
  // As a program not run as administrator sees it; nullptr when the target
  // cannot show one (Wine runs as root).
  virtual ScheduledTasks* StandardUser() = 0;
  // A task path of a folder of this test's own, which the target removes afterwards.
  virtual std::string FreshPath(const std::string& name) = 0;
  // Sets up a task of Windows' own ("\Microsoft\..."), for the refusals.
  virtual void AddWindowsTask(const std::string& path, const std::string& xml) = 0;
  // Where the Task Scheduler is Wine's: it lists tasks and deletes them, but
  // keeps a registered definition's settings only (its actions become
  // "<Exec/>", its triggers go) and takes an enable or disable without
  // making it.
  virtual bool KeepsWholeDefinitions() = 0;
};

struct ScheduledTasksTargetFactory {
  std::string name;
  std::function<std::unique_ptr<ScheduledTasksTarget>()> make;
};
inline void PrintTo(const ScheduledTasksTargetFactory& factory, std::ostream* out) { *out << factory.name; }

class MemoryScheduledTasksTarget final : public ScheduledTasksTarget {
 public:
  ScheduledTasks& Get() override { return tasks_.Administrator(); }
  ScheduledTasks* StandardUser() override { return &tasks_.StandardUser(); }
  std::string FreshPath(const std::string& name) override { return "\\TidewallContract\\" + name; }
  void AddWindowsTask(const std::string& path, const std::string& xml) override { tasks_.Add(path, xml); }
  bool KeepsWholeDefinitions() override { return true; }

 private:
  MemoryScheduledTasks tasks_;
};

// The targets of this build: the fake always, the real Task Scheduler on Windows.
std::vector<ScheduledTasksTargetFactory> ScheduledTasksTargets();

}  // namespace tw::testing
