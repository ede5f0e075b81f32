#pragma once
// Every fake, wired together: the one place tests and benchmarks assemble the
// system over the fakes (test::TTestSystem in TestApp.h adds a prompter and
// the test framework's checks). The program's path is set before anything
// reads it. The program folder is a copy the user may write (as the Wine
// tests' scratch folders are), so a standard user's run keeps its data
// beside the program; the known data folders are those of Windows 10.
#include <string>

#include "platform/AppSystem.h"
#include "platform/memory/MemoryCodeSignatures.h"
#include "platform/memory/MemoryEventLog.h"
#include "platform/memory/MemoryFileSearch.h"
#include "platform/memory/MemoryNameLookup.h"
#include "platform/memory/MemoryNetTables.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryServices.h"
#include "platform/memory/MemoryUrlCache.h"

namespace tw::test {

struct TFakeSystem {
  static constexpr const char* kAppPath = "C:\\Program Files\\Tidewall\\";
  static constexpr const char* kLocalAppData = "C:\\Users\\User\\AppData\\Local";
  static constexpr const char* kCommonAppData = "C:\\ProgramData";
  // Made for a user, the registry, the files and the elevation are that
  // user's (an administrator runs elevated); made without one, a standard
  // user's registry over files that grant every change (MemoryPlatform).
  TFakeSystem() { SetUp(); }
  explicit TFakeSystem(MemoryRegistry::User user)
      : platform(user),
        tasks(user == MemoryRegistry::User::Administrator ? MemoryScheduledTasks::User::Administrator
                                                          : MemoryScheduledTasks::User::Standard) {
    SetUp();
    // The program folder and the known data folders exist, as on Windows.
    platform.files.Administrator().CreateFolder(kAppPath);
    platform.files.Administrator().CreateFolder(kLocalAppData);
    platform.files.Administrator().CreateFolder(kCommonAppData);
  }
  // The parts point at each other: a copy would point at the original.
  TFakeSystem(const TFakeSystem&) = delete;
  TFakeSystem& operator=(const TFakeSystem&) = delete;

  TAppSystem Get() {
    return {.platform = platform.Get(),
            .processes = processes,
            .urlCache = urlCache,
            .searcher = searcher,
            .services = services,
            .netTables = netTables,
            .nameLookup = nameLookup,
            .tasks = tasks,
            .signatures = signatures,
            .eventLog = eventLog,
            .capture = &capture};
  }

  MemoryPlatform platform;
  MemoryProcesses processes;
  MemoryServices services{&platform.registry};
  MemoryUrlCache urlCache;
  MemoryNetTables netTables;
  MemoryNameLookup nameLookup;
  MemoryEventLog eventLog;
  MemoryPacketCapture capture;
  MemoryScheduledTasks tasks;
  MemoryFileSearcher searcher{platform.files};
  MemoryCodeSignatures signatures{&platform.files};

 private:
  void SetUp() {
    platform.system.exePath = std::string(kAppPath) + "Tidewall.exe";
    platform.files.SetWritableByStandardUsers(kAppPath, true);
    platform.shell.SetSpecialFolder(Csidl::LocalAppData, kLocalAppData);
    platform.shell.SetSpecialFolder(Csidl::CommonAppData, kCommonAppData);
  }
};

}  // namespace tw::test
