#include "pagekit/TaskActions.h"

#include <algorithm>
#include <vector>

#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"

namespace tw {

namespace {

// The program of a command: what a leading pair of quotes holds, else the
// text as it is (a task's program comes without its arguments).
std::string Unquoted(std::string text) {
  text = TrimAtOrBelow(text, ' ');
  if (text.size() >= 2 && text.front() == '"') {
    const size_t close = text.find('"', 1);
    if (close != std::string::npos) return text.substr(1, close - 1);
  }
  return text;
}

// A local server's command may carry switches after its program:
// "C:\x.exe" /automation, C:\x.exe -Embedding.
std::string ServerProgram(const std::string& command) {
  if (!command.empty() && command.front() == '"') return Unquoted(command);
  const size_t cut = std::min(command.find(" /"), command.find(" -"));
  return cut == std::string::npos ? command : command.substr(0, cut);
}

}  // namespace

std::string TTaskPrograms::ProgramFile(const std::string& command) {
  std::string path = Unquoted(ExpandEnvironmentVariables(Unquoted(command), system_));
  if (path.empty() || path.find_first_of("\\/:") != std::string::npos) return path;
  // A bare name runs from the folders of PATH (the system folders first);
  // one found nowhere is named in the system folder, where it is missing.
  std::vector<std::string> folders = {system_.SystemDir(), system_.WindowsDir()};
  if (auto search = system_.EnvironmentVariable("PATH")) {
    size_t start = 0;
    while (start <= search->size()) {
      const size_t end = std::min(search->find(';', start), search->size());
      const std::string folder = TrimAtOrBelow(std::string_view(*search).substr(start, end - start), ' ');
      if (!folder.empty()) folders.push_back(folder);
      start = end + 1;
    }
  }
  const bool hasExtension = path.find('.') != std::string::npos;
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "\\" + path + (hasExtension ? "" : ".exe");
    if (files_.FileExists(candidate)) return candidate;
  }
  return folders.front() + "\\" + path + (hasExtension ? "" : ".exe");
}

std::string TTaskPrograms::ComServer(const std::string& classId) {
  if (classId.empty()) return {};
  for (const char* server : {"InprocServer32", "LocalServer32"}) {
    const std::string key = "Software\\Classes\\CLSID\\" + classId + "\\" + server;
    if (OpenedKey opened = registry_.OpenKey(RegRoot::LocalMachine, key, RegAccess::Read)) {
      const std::string text = ReadTextOrEmpty(*opened, "");
      if (!text.empty()) return text;
    }
  }
  return {};
}

std::vector<TTaskProgram> TTaskPrograms::Programs(const TaskDefinition& definition) {
  std::vector<TTaskProgram> programs;
  for (const TaskAction& action : definition.actions) {
    if (action.kind == TaskActionKind::Exec && !action.path.empty())
      programs.push_back({ProgramFile(action.path), action.arguments});
    if (action.kind == TaskActionKind::ComHandler) {
      const std::string server = ServerProgram(ComServer(action.classId));
      if (!server.empty()) programs.push_back({ProgramFile(server), {}});
    }
  }
  return programs;
}

TTaskProgram TTaskPrograms::FirstProgram(const TaskDefinition& definition) {
  for (const TaskAction& action : definition.actions) {
    if (action.kind == TaskActionKind::Exec)
      return {action.path.empty() ? std::string() : ProgramFile(action.path), action.arguments};
    if (action.kind == TaskActionKind::ComHandler) {
      const std::string server = ServerProgram(ComServer(action.classId));
      return {server.empty() ? std::string() : ProgramFile(server), {}};
    }
  }
  return {};
}

void DeleteSavedTask(TBackups& backups, ScheduledTasks& tasks, const std::string& path, const std::string& xml,
                     std::string_view page, std::string_view what) {
  backups.SaveTask(path, xml, page, what);
  tasks.Delete(path);
}

}  // namespace tw
