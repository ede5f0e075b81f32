#pragma once
// A shell that records what the program asked of it and answers from what
// the test set up: special folders, shortcuts, version resources, exit codes
// of started programs and the folder picker's choice.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Shell.h"
#include "platform/memory/MemoryFileSystem.h"

namespace tw {

class MemoryShell final : public Shell {
 public:
  explicit MemoryShell(MemoryFileSystem& files) : files_(files) {}

  intptr_t Open(const std::string& target) override;
  intptr_t OpenProgram(const std::string& program, const std::string& parameters) override;
  bool ExploreFolder(const std::string& folder, const std::string& selectedFile) override;
  bool ShowProperties(const std::string& path) override;
  std::string SpecialFolder(int csidl) override;
  ShortcutInfo ReadShortcut(const std::string& linkFile) override;
  int32_t WriteShortcutArguments(const std::string& linkFile, const std::string& arguments) override;
  std::unique_ptr<VersionResource> LoadVersionResource(const std::string& path) override;
  int64_t RunAndWait(const std::string& commandLine, int showMode) override;
  int64_t RunAndWaitFor(const std::string& commandLine, int showMode, uint32_t timeLimitMs) override;
  int64_t StartAsAdministrator(const std::string& program, const std::string& arguments) override;
  int64_t Start(const std::string& program, const std::string& arguments) override;
  std::string BrowseForFolder(const std::string& caption) override;

  // Set-up: a version resource as sub-block -> value (strings without their NUL).
  using VersionValues = std::map<std::string, std::string>;
  void SetVersionResource(const std::string& path, VersionValues values);
  void SetSpecialFolder(int csidl, std::string path) { folders_[csidl] = std::move(path); }
  // A shortcut at a file the test puts there. What WriteShortcutArguments
  // saves lives in the file's own bytes, as a real shortcut does, so writing
  // the old bytes back (a restore) brings the old shortcut back.
  void SetShortcut(const std::string& linkFile, ShortcutInfo info);
  // Programs that start: a command line beginning with `program` exits with
  // `code` (kRunHandedOver: it ended leaving a program it started running).
  void SetProgram(const std::string& program, int64_t exitCode) { programs_[program] = exitCode; }
  // A program that never ends by itself: RunAndWaitFor gives kRunTimedOut.
  void SetHangingProgram(const std::string& program) { programs_[program] = kRunTimedOut; }
  // A program whose manifest asks for an administrator: Windows asks the
  // user first, and it runs (exiting with `exitCode`) only when the user
  // consents (`ConsentToElevation`); otherwise the start is kRunCancelled.
  // StartAsAdministrator always asks; a program set up here that never
  // starts (SetProgram with kRunNotStarted) gives kRunNotStarted.
  void SetElevatedProgram(const std::string& program, int64_t exitCode) {
    programs_[program] = exitCode;
    elevated_.insert(program);
  }
  bool ConsentToElevation = true;
  void SetFolderChoice(std::string folder) { folderChoice_ = std::move(folder); }
  // Runs with the command line of each program started, before its exit
  // code is given: a test plays what the program does meanwhile (a server
  // deleting its own keys, the user clicking while the window waits).
  std::function<void(const std::string&)> OnRun;

  // What the program asked for.
  struct Run {
    std::string commandLine;
    int showMode;
    uint32_t timeLimitMs = 0;  // 0: waited without limit
    bool askedForElevation = false;
    bool waited = true;  // false: started without waiting (Start, StartAsAdministrator)
  };
  // Each Open target, and each OpenProgram as the program, a blank, its parameters.
  std::vector<std::string> opened;
  // Each ExploreFolder call: the folder, then the selected file ("" for none).
  std::vector<std::pair<std::string, std::string>> explored;
  std::vector<std::string> propertiesShown;
  std::vector<Run> runs;
  std::vector<std::string> browseCaptions;

 private:
  MemoryFileSystem& files_;
  std::map<std::string, VersionValues> versions_;  // by upper-cased path
  std::map<int, std::string> folders_;
  std::map<std::string, ShortcutInfo> shortcuts_;  // by upper-cased path
  std::map<std::string, int64_t> programs_;
  std::set<std::string> elevated_;
  std::string folderChoice_;
};

}  // namespace tw
