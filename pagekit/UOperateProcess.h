#pragma once
// What is running and how to end it: the desktop's top-level windows with the
// program file of the process that owns each, ending the processes that run
// a given program file, and ending a process a listing saw, only while it is
// still that process. Removal of findings and the process manager end
// processes through these.
//
// A process is ended only through a handle opened once and checked first: an
// identifier passes to another process as soon as its process ends, and the
// handle keeps it from passing while it is held.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Processes.h"

namespace tw {

// One top-level window and the process that owns it.
struct TProcessInfo {
  std::string ExeName;  // the snapshot's program file, upper-cased; "" when not in the snapshot
  std::string WindowTitle;
  bool Visible = false;
  uint64_t WindowHandle = 0;
  std::string WindowClass;
  uint32_t ThreadId = 0;
  uint32_t ProcessId = 0;
};

// What a listed process is found to be when it is opened to be ended.
enum class TListedState {
  Listed,        // still the process the listing saw: it may be ended
  Gone,          // the listed process has ended; its identifier is free or another process's
  Refused,       // it runs, but may not be opened to be ended (no rights, a protected process)
  Unchecked,     // the listing or the system did not tell when it started: it cannot be told from another
  StopsWindows,  // Windows cannot go on without it: marked critical, or one of its own processes
};

// The programs of the system folder whose end stops Windows: the session
// manager, the client/server runtime, logon, the local security authority,
// the service control manager and Windows start-up.
inline constexpr const char* kWindowsOwnPrograms[] = {"smss.exe",     "csrss.exe",    "winlogon.exe",
                                                      "lsass.exe",    "services.exe", "wininit.exe"};

// Whether ending the process stops Windows: it is marked critical, or its
// program file is one of kWindowsOwnPrograms in `systemDir` (compared as
// paths; "" checks the mark alone).
bool EndStopsWindows(ProcessHandle& process, const std::optional<std::string>& imagePath, std::string_view systemDir);

// A process a listing saw, opened once: it is the listed one when it started
// at the same time and runs the same program file (both asked through the
// handle), and it is ended through that handle.
class TListedProcess {
 public:
  TListedProcess(Processes& processes, const ProcessIdentity& listed, std::string_view systemDir);
  TListedState State() const { return state_; }
  // Ends it, only when Listed; true when it is no longer running.
  bool End();

 private:
  TListedState state_ = TListedState::Gone;
  std::unique_ptr<ProcessHandle> handle_;
};

class TOperateProcess {
 public:
  // `processMessages` lets the user-interface thread serve its window
  // messages while a process goes away; it may be empty. `systemDir` is the
  // system folder, where Windows' own programs are (see EndStopsWindows).
  explicit TOperateProcess(Processes& processes, std::function<void()> processMessages = {},
                           std::string systemDir = {});

  // Rebuilds ProcessInfoList: one entry per top-level window, in the order
  // the system enumerates them. A process without windows is not listed.
  void EnumProcessWindows();
  const std::vector<TProcessInfo>& ProcessInfoList() const { return list_; }

  // Opens the process a listing saw, to check it and end it (TListedProcess).
  TListedProcess OpenListed(const ProcessIdentity& listed) { return {processes_, listed, systemDir_}; }
  // Ends the listed processes that run exactly the file `path`: their full
  // image path, asked through the handle it is then ended through, is
  // `path`, compared after normalising and without regard to case (PathKey).
  // A file of the same name in another folder is another program, so
  // "C:\Windows\System32\wins\svchost.exe" never ends the system's
  // svchost.exe; a process that cannot be opened or will not tell its image
  // path is left alone, and so is one whose end stops Windows. False when
  // `path` is not a full path or a process could not be ended; true
  // otherwise, also when nothing matched.
  bool KillProcessByPath(std::string_view path);

  // A program that starts itself again as fast as it is ended would keep the
  // loop going for ever: after this many ends it gives up.
  static constexpr int kMaxKills = 100;

 private:
  // Ends the process through its handle and lets the window messages be
  // served while it goes; true when it has ended.
  bool EndThrough(ProcessHandle& process);

  Processes& processes_;
  std::function<void()> processMessages_;
  std::string systemDir_;
  std::vector<TProcessInfo> list_;
};

}  // namespace tw
