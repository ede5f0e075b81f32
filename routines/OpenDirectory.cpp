#include "routines/OpenDirectory.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "routines/CommandPath.h"

namespace tw {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "X:\..." or "\\server\share...": a relative path would be read against
// whatever the current folder is.
bool IsAbsolute(std::string_view path) {
  const bool drive = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                     path[2] == '\\';
  const bool share = path.size() >= 5 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  return drive || share;
}

// Without separators at its end; a drive's root keeps its own.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

// An absolute path a command may name; `lookedUp` when it is where Windows
// would look for a bare program name.
struct Candidate {
  std::string path;
  bool lookedUp = false;
};

// The candidates of a command, the likeliest first.
std::vector<Candidate> CandidatePaths(std::string_view command, SystemInfo& system) {
  const std::string text = TrimAtOrBelow(ExpandEnvironmentVariables(command, system), ' ');
  std::vector<std::string> cuts;
  if (!text.empty() && text[0] == '"') {
    cuts.push_back(SplitProgramCommand(text).program);
  } else {
    // Unquoted, a path may hold blanks: the text cut at each blank, the
    // longest first, so "C:\Program Files\A\a.exe -x" finds its program.
    cuts.push_back(text);
    for (size_t at = text.size(); at-- > 0;)
      if (IsBlank(text[at])) cuts.push_back(text.substr(0, at));
  }
  // The forms Windows itself reads: "\SystemRoot\", "\??\", "dll,entry".
  cuts.push_back(NormalizeCommandPath(text, system));

  std::vector<Candidate> candidates;
  const auto add = [&candidates](std::string path, bool lookedUp) {
    path = TrimAtOrBelow(WithoutTrailingSeparators(TrimAtOrBelow(path, ' ')), ' ');
    if (!IsAbsolute(path)) return;
    for (const Candidate& known : candidates)
      if (known.path == path) return;
    candidates.push_back({std::move(path), lookedUp});
  };
  for (const std::string& cut : cuts) {
    if (cut.find_first_of("\\:") != std::string::npos) {
      add(cut, false);
    } else if (!cut.empty()) {
      // A bare program name: where Windows finds the programs it starts by name.
      add(system.SystemDir() + "\\" + cut, true);
      add(system.WindowsDir() + "\\" + cut, true);
    }
  }
  return candidates;
}

// The folder to show and the file in it to select ("" for none).
struct DirectoryTarget {
  std::string folder;
  std::string file;
};

std::optional<DirectoryTarget> FindDirectoryTarget(FileSystem& files, SystemInfo& system, std::string_view command) {
  const std::vector<Candidate> candidates = CandidatePaths(command, system);
  for (const auto& [path, lookedUp] : candidates) {
    if (files.FileExists(path)) {
      const std::string folder = ParentFolder(path);
      if (IsAbsolute(folder) && files.FolderExists(folder)) return DirectoryTarget{folder, path};
    }
    if (!lookedUp && files.FolderExists(path)) return DirectoryTarget{path, ""};
  }
  // The file is gone: its folder still tells where it was. A bare name
  // found nowhere tells nothing.
  for (const auto& [path, lookedUp] : candidates) {
    if (lookedUp) continue;
    const std::string folder = ParentFolder(path);
    if (IsAbsolute(folder) && files.FolderExists(folder)) return DirectoryTarget{folder, ""};
  }
  return std::nullopt;
}

// Ends in a file name with an extension ("app.exe", not "app.exe -min").
bool NamesFileWithExtension(const std::string& path) {
  const size_t dot = path.find_last_of(".\\");
  if (dot == std::string::npos || path[dot] != '.' || dot + 1 == path.size() || path.size() - dot > 5) return false;
  return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(dot) + 1, path.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::string ProgramFileOf(Platform& platform, std::string_view command) {
  try {
    const std::vector<Candidate> candidates = CandidatePaths(command, platform.system);
    for (const Candidate& candidate : candidates)
      if (platform.files.FileExists(candidate.path)) return candidate.path;
    // Gone: a cut of an unquoted command that ends in a file's name, where
    // its folder is there, then any such cut.
    std::vector<const Candidate*> gone;
    for (const Candidate& candidate : candidates)
      if (!candidate.lookedUp) gone.push_back(&candidate);
    const auto folderThere = [&platform](const Candidate* candidate) {
      const std::string folder = ParentFolder(candidate->path);
      return IsAbsolute(folder) && platform.files.FolderExists(folder);
    };
    for (const bool needFolder : {true, false}) {
      for (const Candidate* candidate : gone)
        if (NamesFileWithExtension(candidate->path) && (!needFolder || folderThere(candidate))) return candidate->path;
    }
    return gone.empty() ? std::string() : gone.front()->path;
  } catch (const FileError&) {
    return {};  // a NUL in the text: it names nothing
  }
}

bool OpenDirectoryOf(Platform& platform, std::string_view command) {
  try {
    const auto target = FindDirectoryTarget(platform.files, platform.system, command);
    return target && platform.shell.ExploreFolder(target->folder, target->file);
  } catch (const FileError&) {
    return false;  // a NUL in the text: it names nothing
  }
}

}  // namespace tw
