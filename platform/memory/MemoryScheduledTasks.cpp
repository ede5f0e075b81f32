#include "platform/memory/MemoryScheduledTasks.h"

#include <algorithm>

#include "common/Text.h"
#include "platform/TaskDefinition.h"

namespace tw {

namespace {

// The system's own messages for the refusals the fake models.
constexpr char kAccessDenied[] = "Access is denied.";
constexpr char kNoTask[] = "The system cannot find the file specified.";
constexpr char kNotRunning[] = "The Task Scheduler service is not running.";
constexpr char kMalformed[] = "The task XML is malformed.";
constexpr char kBadPath[] = "The filename, directory name, or volume label syntax is incorrect.";

// Sorts a folder's tasks before its subfolders', each level by name.
std::string OrderKey(std::string_view path) {
  std::string key = AsciiLower(TaskFolderOf(path));
  std::replace(key.begin(), key.end(), '\\', '\x02');
  return key + '\x01' + AsciiLower(TaskNameOf(path));
}

}  // namespace

struct MemoryScheduledTasks::Task {
  std::string path;
  std::string xml;
  Owner owner = Owner::Machine;
  TaskState state = TaskState::Ready;
  std::string lastRun, nextRun;
};

struct MemoryScheduledTasks::State {
  std::vector<Task> tasks;
  bool unavailable = false;
};

MemoryScheduledTasks::MemoryScheduledTasks(User user) : MemoryScheduledTasks(std::make_shared<State>(), user) {}

MemoryScheduledTasks::MemoryScheduledTasks(std::shared_ptr<State> state, User user)
    : state_(std::move(state)), user_(user) {}

MemoryScheduledTasks::~MemoryScheduledTasks() = default;

MemoryScheduledTasks& MemoryScheduledTasks::As(User user) {
  if (user == user_) return *this;
  if (!otherUser_) otherUser_.reset(new MemoryScheduledTasks(state_, user));
  return *otherUser_;
}

MemoryScheduledTasks::Task& MemoryScheduledTasks::Find(std::string_view path, bool change) {
  if (state_->unavailable) throw TaskError(TaskFault::Failed, kNotRunning);
  auto it = std::find_if(state_->tasks.begin(), state_->tasks.end(),
                         [&](const Task& task) { return AsciiEqualsNoCase(task.path, path); });
  if (it == state_->tasks.end()) throw TaskError(TaskFault::Missing, kNoTask);
  if (change && user_ == User::Standard && (it->owner == Owner::Machine || IsWindowsTaskPath(it->path)))
    throw TaskError(TaskFault::Refused, kAccessDenied);
  return *it;
}

std::vector<RegisteredTask> MemoryScheduledTasks::List() {
  if (state_->unavailable) throw TaskError(TaskFault::Failed, kNotRunning);
  std::vector<const Task*> sorted;
  for (const Task& task : state_->tasks) sorted.push_back(&task);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Task* a, const Task* b) { return OrderKey(a->path) < OrderKey(b->path); });
  std::vector<RegisteredTask> listed;
  for (const Task* task : sorted) {
    const TaskDefinition definition = ReadTaskDefinition(task->xml);
    RegisteredTask entry{task->path, TaskNameOf(task->path), definition.readable ? task->xml : std::string(),
                         definition.enabled, task->state, task->lastRun, task->nextRun};
    if (!definition.readable) entry.state = TaskState::Unknown;
    else if (!definition.enabled) entry.state = TaskState::Disabled;
    listed.push_back(std::move(entry));
  }
  return listed;
}

void MemoryScheduledTasks::SetEnabled(std::string_view path, bool enabled) {
  Task& task = Find(path, true);
  std::string changed = WithTaskEnabled(task.xml, enabled);
  if (changed.empty()) throw TaskError(TaskFault::Failed, kMalformed);
  task.xml = std::move(changed);
  if (task.state == TaskState::Disabled || task.state == TaskState::Ready)
    task.state = enabled ? TaskState::Ready : TaskState::Disabled;
}

void MemoryScheduledTasks::Delete(std::string_view path) {
  const Task& task = Find(path, true);
  std::erase_if(state_->tasks, [&](const Task& each) { return &each == &task; });
}

void MemoryScheduledTasks::Register(std::string_view path, std::string_view xml) {
  if (state_->unavailable) throw TaskError(TaskFault::Failed, kNotRunning);
  if (!IsTaskPath(path)) throw TaskError(TaskFault::Failed, kBadPath);
  if (!ReadTaskDefinition(xml).readable) throw TaskError(TaskFault::Invalid, kMalformed);
  const bool standard = user_ == User::Standard;
  if (standard && IsWindowsTaskPath(path)) throw TaskError(TaskFault::Refused, kAccessDenied);
  try {
    Task& existing = Find(path, true);
    existing.xml = std::string(xml);
    return;
  } catch (const TaskError& error) {
    if (error.Fault() != TaskFault::Missing) throw;
  }
  state_->tasks.push_back({std::string(path), std::string(xml), standard ? Owner::ThisUser : Owner::Machine, TaskState::Ready, {}, {}});
}

void MemoryScheduledTasks::Add(const std::string& path, const std::string& xml, Owner owner) {
  state_->tasks.push_back({path, xml, owner, TaskState::Ready, {}, {}});
}

void MemoryScheduledTasks::SetRunTimes(std::string_view path, const std::string& lastRun, const std::string& nextRun) {
  Task& task = Administrator().Find(path, false);
  task.lastRun = lastRun;
  task.nextRun = nextRun;
}

void MemoryScheduledTasks::SetState(std::string_view path, TaskState state) {
  Administrator().Find(path, false).state = state;
}

void MemoryScheduledTasks::SetUnavailable(bool unavailable) { state_->unavailable = unavailable; }

bool MemoryScheduledTasks::Exists(std::string_view path) const {
  return std::any_of(state_->tasks.begin(), state_->tasks.end(),
                     [&](const Task& task) { return AsciiEqualsNoCase(task.path, path); });
}

size_t MemoryScheduledTasks::Count() const { return state_->tasks.size(); }

}  // namespace tw
