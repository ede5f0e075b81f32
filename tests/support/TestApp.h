#pragma once
// The shared context and a frame over the memory platform, in one line:
//   test::TTestApp app;   // app.context, app.frame, app.platform, app.prompter
//   test::TTestApp admin{MemoryRegistry::User::Administrator};  // elevated
// The program folder is C:\Program Files\Tidewall\, a copy the user may
// write: a standard user's run keeps Common.ini, Quarantine\ and Bak\ there
// (docs/data-folders.md); the user is a standard user unless the test picks
// an administrator.
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/Frame.h"
#include "tests/support/FakeSystem.h"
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

// The fakes and the prompter a test scripts.
struct TTestSystem : TFakeSystem {
  using TFakeSystem::TFakeSystem;
  ScriptedPrompter prompter;
};

struct TTestApp : TTestSystem {
  using TTestSystem::TTestSystem;
  RecordingFrame frame;
  TAppContext context{Get(), prompter, DefaultLinkSettings(), kAppPath};
};

// A second context over the same fakes, run by an administrator (its
// registry grants every right); what it changes, the standard user's
// context sees.
inline TAppContext AdminContext(TTestSystem& sys) {
  const TAppSystem system = sys.Get();
  const Platform admin{sys.platform.registry.Administrator(), system.platform.profiles, system.platform.files,
                       system.platform.shell, system.platform.system};
  return TAppContext{system.With(admin), sys.prompter, DefaultLinkSettings(), TTestSystem::kAppPath};
}

// A second context over the same fakes, run elevated by an administrator:
// registry, files and settings with every right, and its data where an
// elevated run keeps it.
inline TAppContext ElevatedContext(TTestSystem& sys) {
  return TAppContext{sys.Get().With(sys.platform.Elevated()), sys.prompter, DefaultLinkSettings(),
                     TTestSystem::kAppPath};
}

}  // namespace tw::test
