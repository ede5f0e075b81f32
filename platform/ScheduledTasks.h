#pragma once
// The Task Scheduler: every registered task of every folder, hidden ones
// too, with its definition; enabling and disabling one, deleting one, and
// registering one from its definition XML (to put a deleted task back, or to
// make a task of our own).
//
// Paths. A task is named by its full path, folders kept apart by "\" and the
// root folder "\" itself: "\Microsoft\Windows\Defrag\ScheduledDefrag",
// "\Updater". Paths compare without regard to letter case.
//
// Rights. Anyone may list the tasks they may read, but Windows refuses a
// program not run as administrator any change of Windows' own tasks (those
// below "\Microsoft\") and of the tasks other accounts registered for the
// machine: each such call then throws TaskError with TaskFault::Refused.
//
// The definition is the task's XML as the Task Scheduler keeps it; what a
// page shows of it (actions, triggers, author, hidden) is read from that
// text (platform/TaskDefinition.h), so the same reading serves every system.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The values of the Win32 TASK_STATE codes.
enum class TaskState : int { Unknown = 0, Disabled = 1, Queued = 2, Ready = 3, Running = 4 };

struct RegisteredTask {
  std::string path;    // "\Folder\Name"
  std::string name;    // the last part of the path
  std::string xml;     // the definition; "" when it could not be read
  bool enabled = true;
  TaskState state = TaskState::Unknown;
  // Local time as "YYYY-MM-DD HH:MM:SS"; "" for never (or not known).
  std::string lastRun;
  std::string nextRun;
};

enum class TaskFault {
  Refused,  // the user lacks the right (access denied)
  Missing,  // no such task or folder
  Invalid,  // the definition XML was refused (damaged, or not a task)
  Failed,   // any other refusal, or a change the Task Scheduler did not make
};

// A refused or failed call; what() is the message for the user.
class TaskError : public std::runtime_error {
 public:
  TaskError(TaskFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
  TaskFault Fault() const { return fault_; }

 private:
  TaskFault fault_;
};

class ScheduledTasks {
 public:
  virtual ~ScheduledTasks() = default;
  // Every task of every folder, hidden ones included, each folder's tasks
  // before its subfolders', in the Task Scheduler's order. TaskError when
  // the Task Scheduler cannot be reached.
  virtual std::vector<RegisteredTask> List() = 0;
  // Enables or disables the task; TaskError when refused, missing, or when
  // the task reads unchanged afterwards.
  virtual void SetEnabled(std::string_view path, bool enabled) = 0;
  // Deletes the task; TaskError when refused or missing.
  virtual void Delete(std::string_view path) = 0;
  // Registers the definition at `path`, replacing a task of that path and
  // making the folders that are missing; the task runs as its definition's
  // principal says. TaskError (Invalid for a damaged definition) when refused.
  virtual void Register(std::string_view path, std::string_view xml) = 0;
};

// The folder part of a task path ("\" for a task of the root folder) and its name.
std::string TaskFolderOf(std::string_view path);
std::string TaskNameOf(std::string_view path);
// Whether the text is a task path: "\" first, no empty part, not a folder.
bool IsTaskPath(std::string_view path);
// Whether the path lies below "\Microsoft\" (Windows' own tasks).
bool IsWindowsTaskPath(std::string_view path);

}  // namespace tw
