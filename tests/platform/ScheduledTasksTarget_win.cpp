// The real Task Scheduler; each test's tasks lie in a folder named after the
// test program's process, deleted again when the test ends.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/ScheduledTasksTarget.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

class Win32ScheduledTasksTarget final : public ScheduledTasksTarget {
 public:
  Win32ScheduledTasksTarget() : com_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~Win32ScheduledTasksTarget() override {
    for (const std::string& path : made_) {
      try {
        tasks_->Delete(path);
      } catch (const TaskError&) {
      }
    }
    tasks_.reset();
    if (com_) CoUninitialize();
  }
  ScheduledTasks& Get() override { return *tasks_; }
  ScheduledTasks* StandardUser() override { return nullptr; }
  std::string FreshPath(const std::string& name) override {
    static std::atomic<int> counter{0};
    const std::string path = "\\TidewallContract" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + "\\" + name;
    made_.push_back(path);
    return path;
  }
  void AddWindowsTask(const std::string& path, const std::string& xml) override {
    made_.push_back(path);
    tasks_->Register(path, xml);
  }
  bool KeepsWholeDefinitions() override { return !RunningUnderWine(); }

 private:
  bool com_;
  std::unique_ptr<ScheduledTasks> tasks_ = CreateWin32ScheduledTasks();
  std::vector<std::string> made_;
};

}  // namespace

std::unique_ptr<ScheduledTasksTarget> MakeWin32ScheduledTasksTarget() {
  return std::make_unique<Win32ScheduledTasksTarget>();
}

}  // namespace tw::testing
