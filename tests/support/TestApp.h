#pragma once
// The shared context and a frame over the memory platform, in one line:
//   test::TTestApp app;   // app.context, app.frame, app.platform, app.prompter
// The program folder is C:\Program Files\Tidewall\ (Common.ini, Ref.dbd,
// Quarantine\ and Bak\ go there); the registry is a standard user's unless
// the test makes it an administrator's.
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/Frame.h"
#include "platform/memory/MemoryFileSearch.h"
#include "platform/memory/MemoryNameLookup.h"
#include "platform/memory/MemoryNetTables.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryServices.h"
#include "platform/memory/MemoryUrlCache.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw::test {

// A frame that records what the pages asked of it.
class RecordingFrame final : public TFrame {
 public:
  void ShowPage(int index) override { shown.push_back(index); }
  void EnterPage(int index) override { entered.push_back(index); }
  bool RunPageAction(int index, PageAction action) override {
    actions.emplace_back(index, action);
    return false;
  }
  void SetHint(const std::string& text) override { hints.push_back(text); }
  void SetNavigationEnabled(bool enabled) override { navigation.push_back(enabled); }
  void PlayAlarm() override { ++alarms; }
  THandOver& HandOver() override { return handOver; }

  std::vector<int> shown, entered;
  std::vector<std::pair<int, PageAction>> actions;
  std::vector<std::string> hints;
  std::vector<bool> navigation;
  int alarms = 0;
  THandOver handOver;
};

// The memory system, with the program's path set before anything reads it.
struct TTestSystem {
  static constexpr const char* kAppPath = "C:\\Program Files\\Tidewall\\";
  TTestSystem() { platform.system.exePath = std::string(kAppPath) + "Tidewall.exe"; }

  MemoryPlatform platform;
  MemoryProcesses processes;
  MemoryServices services{&platform.registry};
  MemoryUrlCache urlCache;
  MemoryNetTables netTables;
  MemoryNameLookup nameLookup;
  MemoryPacketCapture capture;
  MemoryFileSearcher searcher{platform.files};
  ScriptedPrompter prompter;
};

struct TTestApp : TTestSystem {
  RecordingFrame frame;
  TAppContext context{TAppSystem{platform.Get(), processes, urlCache, searcher, services, netTables, nameLookup, &capture},
                      prompter, DefaultLinkSettings(),
                      kAppPath};
};

// A second context over the same fakes, run by an administrator (its
// registry grants every right); what it changes, the standard user's
// context sees.
inline TAppContext AdminContext(TTestSystem& sys) {
  return TAppContext{TAppSystem{Platform{sys.platform.registry.Administrator(), sys.platform.profiles,
                                         sys.platform.files, sys.platform.shell, sys.platform.system},
                                sys.processes, sys.urlCache, sys.searcher, sys.services, sys.netTables,
                                sys.nameLookup},
                     sys.prompter, DefaultLinkSettings(), TTestSystem::kAppPath};
}

}  // namespace tw::test
