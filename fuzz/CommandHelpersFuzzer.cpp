// Commands from the registry (run values, uninstall strings, association
// commands) drive two helpers: "Open Directory" and the uninstaller's
// command line. Whatever the command, Open Directory only ever shows an
// existing folder (with an existing file in it selected), one the command
// names, and runs nothing; and the uninstaller's command line cuts into the
// program the command names and the rest of it unchanged, quoted so that
// Windows reads the same cut. The input is paths to plant (one a line, a
// final "\" making a folder), then the command on the last line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/memory/MemoryPlatform.h"
#include "routines/CommandPath.h"
#include "routines/OpenDirectory.h"
#include "systools/InstalledSoftware.h"

namespace {

std::string WithoutLeadingBlanks(std::string text) {
  const size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = input.find('\n', start);
    lines.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::string command = lines.back();
  lines.pop_back();

  tw::MemoryPlatform p;
  p.system.windowsDir = "C:\\Windows";
  p.system.systemDir = "C:\\Windows\\System32";
  p.files.CreateFolder("C:\\Windows");
  p.files.CreateFolder("C:\\Windows\\System32");
  p.files.PutFile("C:\\Windows\\System32\\msiexec.exe", "");
  for (const std::string& line : lines) {
    if (line.size() < 4 || line[1] != ':') continue;
    if (line.back() == '\\') p.files.CreateFolder(line.substr(0, line.size() - 1));
    else p.files.PutFile(line, "");
  }

  tw::Platform platform = p.Get();
  tw::OpenDirectoryOf(platform, command);
  // Nothing is run or opened; at most one folder is shown, and it exists,
  // with an existing file of its own selected.
  if (!p.shell.opened.empty() || !p.shell.runs.empty() || p.shell.explored.size() > 1) std::abort();
  for (const auto& [folder, file] : p.shell.explored) {
    if (!p.files.FolderExists(folder)) std::abort();
    const size_t slash = file.find_last_of('\\');
    const std::string parent = file.substr(0, slash == 2 ? 3 : slash);  // a drive's root keeps its "\"
    if (!file.empty() && (!p.files.FileExists(file) || tw::AsciiLower(parent) != tw::AsciiLower(folder))) std::abort();
  }

  // A program the association page writes ("\"PATH\" %1") reads back whole.
  if (command.find('"') == std::string::npos && !command.empty() && command.front() != ' ' && command.front() != '\t') {
    const tw::ProgramCommand written = tw::SplitProgramCommand("\"" + command + "\" %1");
    if (written.program != command || written.arguments != "%1") std::abort();
  }

  const std::string expanded = tw::ExpandEnvironmentVariables(command, p.system);
  const std::string line = tw::UninstallCommandLine(command, p.files, p.system);
  if (WithoutLeadingBlanks(expanded).empty() || WithoutLeadingBlanks(expanded).front() == '"') {
    if (line != WithoutLeadingBlanks(expanded)) std::abort();
    return 0;
  }
  const tw::ProgramCommand cut = tw::SplitProgramCommand(line);
  // Windows skips blanks before the program, as the cut does.
  const std::string begun = WithoutLeadingBlanks(expanded);
  // A program of the system folder stands in for a bare name; any other is
  // the command's own beginning, and what follows it is the command's rest.
  const std::string system = "C:\\Windows\\System32\\";
  if (!tw::AsciiLower(cut.program).starts_with(tw::AsciiLower(system)) || begun.starts_with(cut.program)) {
    if (!begun.starts_with(cut.program)) std::abort();
    if (cut.arguments != WithoutLeadingBlanks(begun.substr(cut.program.size()))) std::abort();
  }
  return 0;
}
