#pragma once
// What is running and how to end it: the desktop's top-level windows with the
// program file of the process that owns each, and ending processes by id, by
// program file name or by the full path of the program file. Removal of
// findings and the process manager end processes through these.
#include <cstdint>
#include <functional>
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

class TOperateProcess {
 public:
  // `processMessages` lets the user-interface thread serve its window
  // messages while a process goes away; it may be empty.
  explicit TOperateProcess(Processes& processes, std::function<void()> processMessages = {});

  // Rebuilds ProcessInfoList: one entry per top-level window, in the order
  // the system enumerates them. A process without windows is not listed.
  void EnumProcessWindows();
  const std::vector<TProcessInfo>& ProcessInfoList() const { return list_; }

  // Ends the process; true when afterwards no window of it is listed.
  bool KillProcessById(uint32_t processId);

  // Ends the processes whose program file is the file-name part of `name`
  // (the whole file name, compared without regard to case; where the system
  // reports full paths, a path ending in "\" + that name). With `all` clear
  // only the first listed match ends. False when the name has no file-name
  // part or a process could not be ended; true otherwise, also when nothing
  // matched.
  bool KillProcessByName(std::string_view name, bool all);

  // Ends the listed processes that run exactly the file `path`: their full
  // image path (Processes::ImagePath) is `path`, compared after normalising
  // and without regard to case (PathKey). A file of the same name in another
  // folder is another program, so "C:\Windows\System32\wins\svchost.exe"
  // never ends the system's svchost.exe; a process whose image path cannot
  // be read is left alone. False when `path` is not a full path or a process
  // could not be ended; true otherwise, also when nothing matched.
  bool KillProcessByPath(std::string_view path);

  // The match rule of KillProcessByName, on an upper-cased ExeName and an
  // upper-cased bare file name.
  static bool ExeNameMatches(std::string_view exeName, std::string_view target);

  // A program that starts itself again as fast as it is ended would keep the
  // all-matching loops going for ever: after this many ends they give up.
  static constexpr int kMaxKills = 100;

 private:
  Processes& processes_;
  std::function<void()> processMessages_;
  std::vector<TProcessInfo> list_;

  // Ends the first listed process `matches` accepts, again and again, until
  // none is listed (true) or one stays (false).
  template <class Matches>
  bool KillAllMatching(Matches matches);
};

}  // namespace tw
