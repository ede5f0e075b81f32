#pragma once
// Every real adapter, owned together: the one place the system is assembled
// for Windows, by both programs and by the Windows tests and benchmarks that
// run on the real system. Making it only allocates the adapters: each binds
// its libraries, starts its sockets and makes its windows when first used, so
// a program may make it as early as it likes without starting anything sooner.
#include <memory>

#include "platform/AppSystem.h"
#include "platform/win32/Win32Platform.h"

namespace tw {

class Win32System {
 public:
  // The console program captures nothing: its system has no raw sockets.
  enum class Capture { Included, None };

  explicit Win32System(Capture capture = Capture::Included)
      : capture_(capture == Capture::Included ? CreateWin32PacketCapture() : nullptr) {}
  Win32System(const Win32System&) = delete;
  Win32System& operator=(const Win32System&) = delete;

  TAppSystem Get() {
    return {.platform = platform_.Get(),
            .processes = *processes_,
            .urlCache = *urlCache_,
            .searcher = *searcher_,
            .services = *services_,
            .netTables = *netTables_,
            .nameLookup = *nameLookup_,
            .tasks = *tasks_,
            .signatures = *signatures_,
            .eventLog = *eventLog_,
            .capture = capture_.get()};
  }

 private:
  Win32Platform platform_;
  std::unique_ptr<Processes> processes_ = CreateWin32Processes();
  std::unique_ptr<UrlCache> urlCache_ = CreateWin32UrlCache();
  std::unique_ptr<FileSearcher> searcher_ = CreateWin32FileSearcher();
  std::unique_ptr<Services> services_ = CreateWin32Services();
  std::unique_ptr<NetTables> netTables_ = CreateWin32NetTables();
  std::unique_ptr<NameLookup> nameLookup_ = CreateWin32NameLookup();
  std::unique_ptr<ScheduledTasks> tasks_ = CreateWin32ScheduledTasks();
  std::unique_ptr<CodeSignatures> signatures_ = CreateWin32CodeSignatures();
  std::unique_ptr<EventLog> eventLog_ = CreateWin32EventLog();
  std::unique_ptr<PacketCapture> capture_;
};

}  // namespace tw
