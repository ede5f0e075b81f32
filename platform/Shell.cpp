#include "platform/Shell.h"

namespace tw {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

ProgramCommand SplitProgramCommand(std::string_view commandLine) {
  size_t at = 0;
  while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  ProgramCommand command;
  size_t end;
  if (at < commandLine.size() && commandLine[at] == '"') {
    const size_t close = commandLine.find('"', at + 1);
    end = close == std::string_view::npos ? commandLine.size() : close;
    command.program = std::string(commandLine.substr(at + 1, end - at - 1));
    if (end < commandLine.size()) ++end;  // past the closing quote
  } else {
    end = at;
    while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
    command.program = std::string(commandLine.substr(at, end - at));
  }
  while (end < commandLine.size() && IsBlank(commandLine[end])) ++end;
  command.arguments = std::string(commandLine.substr(end));
  return command;
}

}  // namespace tw
