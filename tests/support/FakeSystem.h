#pragma once
// Every fake, wired together: the one place tests and benchmarks assemble the
// system over the fakes (test::TTestSystem in TestApp.h adds a prompter and
// the test framework's checks). The program's path is set before anything
// reads it.
#include <string>

#include "platform/AppSystem.h"
#include "platform/memory/MemoryFileSearch.h"
#include "platform/memory/MemoryNameLookup.h"
#include "platform/memory/MemoryNetTables.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryServices.h"
#include "platform/memory/MemoryUrlCache.h"

namespace tw::test {

struct TFakeSystem {
  static constexpr const char* kAppPath = "C:\\Program Files\\Tidewall\\";
  TFakeSystem() { platform.system.exePath = std::string(kAppPath) + "Tidewall.exe"; }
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
            .capture = &capture};
  }

  MemoryPlatform platform;
  MemoryProcesses processes;
  MemoryServices services{&platform.registry};
  MemoryUrlCache urlCache;
  MemoryNetTables netTables;
  MemoryNameLookup nameLookup;
  MemoryPacketCapture capture;
  MemoryFileSearcher searcher{platform.files};
};

}  // namespace tw::test
