#include "browser/ServerRegistration.h"

#include "platform/Shell.h"

namespace tw {

std::string UnregisterCommandLine(const std::string& systemDir, const std::string& serverPath) {
  // A Windows file name cannot hold a quote; one that does came from a
  // damaged or crafted entry and could end the quoted name early. A name
  // ending in a backslash would escape its closing quote.
  if (systemDir.empty() || serverPath.empty() || serverPath.find('"') != std::string::npos ||
      serverPath.back() == '\\')
    return {};
  std::string tool = systemDir;
  if (tool.back() != '\\') tool += '\\';
  tool += "regsvr32.exe";
  std::string line;
  line.append("\"").append(tool).append("\" /u /s \"").append(serverPath).append("\"");
  return line;
}

UnregisterResult UnregisterServer(Platform& platform, const std::string& serverPath, uint32_t timeLimitMs) {
  const std::string line = UnregisterCommandLine(platform.system.SystemDir(), serverPath);
  if (line.empty()) return UnregisterResult::NotStarted;
  const int64_t code = platform.shell.RunAndWaitFor(line, ShowMode::Hide, timeLimitMs);
  if (code == 0) return UnregisterResult::Done;
  if (code == kRunTimedOut) return UnregisterResult::TimedOut;
  if (code < 0) return UnregisterResult::NotStarted;
  return UnregisterResult::Failed;
}

std::string UnregisterFailureText(const std::string& serverPath, UnregisterResult result) {
  std::string text = "Could not unregister " + serverPath + ": ";
  switch (result) {
    case UnregisterResult::Done: return {};
    case UnregisterResult::Failed: return text + "the system's registration tool reported a failure.";
    case UnregisterResult::TimedOut: return text + "the system's registration tool did not finish in time and was stopped.";
    case UnregisterResult::NotStarted: return text + "the system's registration tool could not be started.";
  }
  return {};
}

RegPlace MachineClassKey(const std::string& classId, RegView view) {
  return {RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + classId, view};
}

bool MayRunServer(Platform& platform, const std::string& serverPath) {
  if (!platform.system.Elevated()) return true;
  const size_t slash = serverPath.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : serverPath.substr(0, slash + 1);
  return !folder.empty() && !platform.files.WritableByStandardUsers(folder) &&
         !platform.files.WritableByStandardUsers(serverPath);
}

std::string UntrustedServerQuestion(const std::string& serverPath) {
  return serverPath +
         " lies where users without administrator rights may change it, so it is not run as administrator to "
         "unregister it. Remove the add-on's registry entries alone? They are saved in the backups first.";
}

}  // namespace tw
