// The real system with tw_testhelper.exe started windowless ("idle") for each
// test; whatever is still running of it is ended with the target.
#include <windows.h>

#include <atomic>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/ProcessesTarget.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/ShutOutProcess_win.h"

namespace tw::testing {
namespace {

class Win32ProcessesTarget final : public ProcessesTarget {
 public:
  ~Win32ProcessesTarget() override {
    for (const PROCESS_INFORMATION& started : started_) {
      TerminateProcess(started.hProcess, 0);
      WaitForSingleObject(started.hProcess, 5000);
      CloseHandle(started.hProcess);
      CloseHandle(started.hThread);
    }
  }
  Processes& Get() override { return *processes_; }
  Processes* StandardUser() override { return nullptr; }
  uint32_t StartElevated(std::string&) override { return 0; }
  uint32_t Start(std::string& programPath) override { return StartWith(programPath, nullptr); }
  uint32_t StartShutOut(std::string& programPath) override {
    test::ShutOutSecurity security;
    return StartWith(programPath, security.Attributes());
  }

 private:
  uint32_t StartWith(std::string& programPath, SECURITY_ATTRIBUTES* security) {
    static std::atomic<int> counter{0};
    const std::string base = "Local\\tw-idle-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
    programPath = TestHelperExe();
    std::string commandLine = "\"" + programPath + "\" idle " + base;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    uint32_t id = 0;
    if (CreateProcessA(nullptr, commandLine.data(), security, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &process)) {
      started_.push_back(process);
      const HANDLE waitFor[] = {ready, process.hProcess};
      if (WaitForMultipleObjects(2, waitFor, FALSE, 20000) == WAIT_OBJECT_0) id = process.dwProcessId;
    }
    CloseHandle(ready);
    return id;
  }

  std::unique_ptr<Processes> processes_ = CreateWin32Processes();
  std::vector<PROCESS_INFORMATION> started_;
};

}  // namespace

std::unique_ptr<ProcessesTarget> MakeWin32ProcessesTarget() { return std::make_unique<Win32ProcessesTarget>(); }

}  // namespace tw::testing
