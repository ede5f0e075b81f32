#pragma once
// The real adapters over the Win32 A functions. This header does not include
// <windows.h>; each adapter lives in its own *_win.cpp file.
#include <memory>

#include "platform/CodeSignatures.h"
#include "platform/EventLog.h"
#include "platform/FileSearch.h"
#include "platform/NameLookup.h"
#include "platform/NetTables.h"
#include "platform/PacketCapture.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "platform/ScheduledTasks.h"
#include "platform/Services.h"
#include "platform/UrlCache.h"

namespace tw {

std::unique_ptr<Registry> CreateWin32Registry();
std::unique_ptr<ProfileFile> CreateWin32ProfileFile();
std::unique_ptr<FileSystem> CreateWin32FileSystem();
std::unique_ptr<Shell> CreateWin32Shell();
std::unique_ptr<SystemInfo> CreateWin32SystemInfo();
// What the spyware scan reads besides: windows and processes, the browser
// cache, folder listings one entry at a time.
std::unique_ptr<Processes> CreateWin32Processes();
std::unique_ptr<UrlCache> CreateWin32UrlCache();
std::unique_ptr<FileSearcher> CreateWin32FileSearcher();
// The service control manager, for the service manager page.
std::unique_ptr<Services> CreateWin32Services();
// The connection tables and the names of addresses and ports, for the active ports page.
std::unique_ptr<NetTables> CreateWin32NetTables();
std::unique_ptr<NameLookup> CreateWin32NameLookup();
// Raw sockets on the local addresses, for the net sniffer page.
std::unique_ptr<PacketCapture> CreateWin32PacketCapture();
// The Task Scheduler, for the scheduled tasks page and the task backups.
std::unique_ptr<ScheduledTasks> CreateWin32ScheduledTasks();
// The Application event log, for the entries each scan and change leaves.
std::unique_ptr<EventLog> CreateWin32EventLog();
std::unique_ptr<CodeSignatures> CreateWin32CodeSignatures();

// The Platform bundle's five adapters, owned together (Win32System owns
// them with the rest of the system).
class Win32Platform {
 public:
  Win32Platform()
      : registry_(CreateWin32Registry()),
        profiles_(CreateWin32ProfileFile()),
        files_(CreateWin32FileSystem()),
        shell_(CreateWin32Shell()),
        system_(CreateWin32SystemInfo()) {}
  Platform Get() { return Platform{*registry_, *profiles_, *files_, *shell_, *system_}; }

 private:
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<ProfileFile> profiles_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<SystemInfo> system_;
};

}  // namespace tw
