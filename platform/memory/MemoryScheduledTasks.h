#pragma once
// An in-memory Task Scheduler for tests: tasks in folders, each with its
// definition XML (the enabled state is the definition's Settings/Enabled,
// as the Task Scheduler keeps it), its state and run times.
//
// Rights, as Windows gives them: a standard user (the default) lists every
// task, and may change, delete and register only the tasks of its own
// account outside "\Microsoft\"; Windows' own tasks and those registered
// for the machine by another account are refused (TaskFault::Refused). An
// administrator may do all of it. A task registered by a standard user is
// its own; one set up by the test is the machine's unless it says otherwise.
#include <memory>
#include <string>
#include <vector>

#include "platform/ScheduledTasks.h"

namespace tw {

class MemoryScheduledTasks final : public ScheduledTasks {
 public:
  enum class User { Standard, Administrator };
  enum class Owner { Machine, ThisUser };

  explicit MemoryScheduledTasks(User user = User::Standard);
  ~MemoryScheduledTasks() override;

  std::vector<RegisteredTask> List() override;
  void SetEnabled(std::string_view path, bool enabled) override;
  void Delete(std::string_view path) override;
  void Register(std::string_view path, std::string_view xml) override;

  // The same tasks as the other kind of user sees them; valid while this
  // object lives.
  MemoryScheduledTasks& Administrator() { return As(User::Administrator); }
  MemoryScheduledTasks& StandardUser() { return As(User::Standard); }

  // Test set-up: a task of any text (a damaged one too: the Task Scheduler
  // lists a task whose file it can no longer read, with no definition).
  void Add(const std::string& path, const std::string& xml, Owner owner = Owner::Machine);
  void SetRunTimes(std::string_view path, const std::string& lastRun, const std::string& nextRun);
  void SetState(std::string_view path, TaskState state);
  // The Task Scheduler cannot be reached: listing and every change throw.
  void SetUnavailable(bool unavailable);
  // Inspection.
  bool Exists(std::string_view path) const;
  size_t Count() const;

  struct State;

 private:
  MemoryScheduledTasks(std::shared_ptr<State> state, User user);
  MemoryScheduledTasks& As(User user);
  struct Task;
  Task& Find(std::string_view path, bool change);

  std::shared_ptr<State> state_;
  User user_;
  std::unique_ptr<MemoryScheduledTasks> otherUser_;
};

}  // namespace tw
