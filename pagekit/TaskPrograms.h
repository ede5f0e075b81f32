#pragma once
// What a scheduled task runs, read from its definition: the program file of
// a command, found where Windows would find it, and the server a COM
// handler's class is registered with. The Scheduled Tasks page shows and
// judges it; the scan checks it against the signature tables.
#include <string>

#include "platform/Platform.h"
#include "platform/TaskDefinition.h"

namespace tw {

struct TTaskProgram {
  std::string File;  // "" when no action runs a program
  std::string Arguments;
};

class TTaskPrograms {
 public:
  explicit TTaskPrograms(Platform& platform) : platform_(platform) {}

  // The program file a command names: quotes taken off, variables
  // expanded, a bare name looked for where Windows would find it.
  std::string ProgramFile(const std::string& command);
  // The server command the class is registered with; "" for none.
  std::string ComServer(const std::string& classId);
  // The program of the first action that runs one (a command, or a COM
  // handler's server) and that command's arguments.
  TTaskProgram FirstProgram(const TaskDefinition& definition);

 private:
  Platform& platform_;
};

}  // namespace tw
