#pragma once
// What a task's definition XML says, as the Task Scheduler's schema lays it
// out: the actions it runs, the triggers that start it, its author and
// whether it is hidden or enabled. The text is outside input (any program
// may register a task, and a damaged task file reads as it is): it is read
// with limits, and anything that is not a well-formed task reads as not
// readable, never as a task without actions.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class TaskActionKind { Exec, ComHandler, Email, Message, Other };

struct TaskAction {
  TaskActionKind kind = TaskActionKind::Other;
  // Exec: the program as written (quotes and %VARIABLES% kept), its
  // arguments and working folder.
  std::string path, arguments, workingFolder;
  // ComHandler: the class id and the data handed to it.
  std::string classId, data;
};

enum class TaskTriggerKind { Logon, Boot, Daily, Weekly, Monthly, Time, Idle, Event, Registration, SessionChange, Other };

struct TaskTrigger {
  TaskTriggerKind kind = TaskTriggerKind::Other;
  std::string start;     // StartBoundary as written: "2024-01-31T09:00:00"
  int daysInterval = 1;  // Daily: every N days
  std::string interval;  // the repetition interval as written ("PT15M"); "" for none
  bool enabled = true;
  // Weekly: the days it runs on, as the schema names them ("Monday" ...).
  std::vector<std::string> daysOfWeek;
};

struct TaskDefinition {
  bool readable = false;  // a well-formed task definition
  std::string author;
  bool hidden = false;
  bool enabled = true;  // Settings/Enabled
  std::vector<TaskAction> actions;
  std::vector<TaskTrigger> triggers;
};

// Texts longer than this are not read (a task file is a few kilobytes).
inline constexpr size_t kMaxTaskXml = 4u << 20;

TaskDefinition ReadTaskDefinition(std::string_view xml);

// Minutes of an ISO 8601 duration such as "PT15M", "PT1H30M", "P1D"; -1
// when it is none.
long long DurationMinutes(std::string_view duration);

// The definition with Settings/Enabled set as given, added where it is
// missing; "" when the text is no readable task.
std::string WithTaskEnabled(std::string_view xml, bool enabled);

}  // namespace tw
