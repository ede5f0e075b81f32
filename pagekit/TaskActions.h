#pragma once
// What a scheduled task runs, read from its definition: the program file of
// a command, found where Windows would find it, and the server a COM
// handler's class is registered with; and a task's deletion, its definition
// saved first. The Scheduled Tasks page shows, judges and deletes; the scan
// checks the programs against the signature tables and removes a task it
// found.
#include <string>

#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/ScheduledTasks.h"
#include "platform/SystemInfo.h"
#include "platform/TaskDefinition.h"
#include "routines/Backups.h"

namespace tw {

struct TTaskProgram {
  std::string File;  // "" when no action runs a program
  std::string Arguments;
};

class TTaskPrograms {
 public:
  TTaskPrograms(Registry& registry, FileSystem& files, SystemInfo& system)
      : registry_(registry), files_(files), system_(system) {}

  // The program file a command names: quotes taken off, variables
  // expanded, a bare name looked for where Windows would find it.
  std::string ProgramFile(const std::string& command);
  // The server command the class is registered with; "" for none.
  std::string ComServer(const std::string& classId);
  // The program of each action that runs one (a command, or a COM
  // handler's server), in the definition's order, with a command's arguments.
  std::vector<TTaskProgram> Programs(const TaskDefinition& definition);
  // The first of them; no file when there is none.
  TTaskProgram FirstProgram(const TaskDefinition& definition);

 private:
  Registry& registry_;
  FileSystem& files_;
  SystemInfo& system_;
};

// Saves the task's definition into the backups (`page` and `what` name it
// there), then deletes it. BackupError, deleting nothing, when it cannot be
// saved; TaskError when the Task Scheduler refuses the deletion.
void DeleteSavedTask(TBackups& backups, ScheduledTasks& tasks, const std::string& path, const std::string& xml,
                     std::string_view page, std::string_view what);

}  // namespace tw
