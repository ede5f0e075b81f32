// Benchmark, not a test: the Process Manager page's refresh (every process
// opened, its modules listed with their paths and sizes, each judged, the
// list shown and painted) with 300 windowless programs of ours running,
// against a bare tool-help walk of the same processes and their modules,
// measured in the same run.
//   bench_processpage [PROCESSES] [ROUNDS]
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32System.h"
#include "proctools/ProcessManagerPage_win.h"
#include "signatures/SignatureSet.h"
#include "tests/support/SilentPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts a crowd of idle helper processes, then times three things in each round: the page's
// refresh with its painting, the refresh logic alone, and a plain tool-help walk. Medians are
// printed so that one slow round does not decide the result. The helpers have to be up before the
// first round and stay until the last, because all three timings list the processes alive at that
// moment; main ends them afterwards. Median sorts its own copy, needs at least one value and takes
// the upper middle one of an even count.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

std::string ProgramFolder() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string file = path;
  // Keeps the last backslash so that a file name can be appended directly. If there is none, npos
  // + 1 wraps to 0 and the folder is empty.
  return file.substr(0, file.find_last_of('\\') + 1);
}

// Every process of the snapshot and every module of each, as plainly as the
// tool-help calls give them; the number of modules seen.
size_t BareWalk() {
  size_t modules = 0;
  HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (processes == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 process{};
  // Tool-help calls fail unless the structure's size is set first; the module entry below needs
  // the same.
  process.dwSize = sizeof process;
  for (BOOL more = Process32First(processes, &process); more; more = Process32Next(processes, &process)) {
    // The second flag adds the 32-bit modules of a 32-bit process when this program is 64-bit.
    HANDLE list = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process.th32ProcessID);
    // Some processes cannot be opened for their modules; they add nothing to the count and the
    // walk goes on.
    if (list == INVALID_HANDLE_VALUE) continue;
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    for (BOOL next = Module32First(list, &module); next; next = Module32Next(list, &module)) ++modules;
    CloseHandle(list);
  }
  CloseHandle(processes);
  return modules;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  // The programs to list, each started windowless and waited for until loaded.
  const std::string helper = ProgramFolder() + "tw_testhelper.exe";
  std::vector<PROCESS_INFORMATION> started;
  const Clock::time_point startAll = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string base = "Local\\tw-bench-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
    std::string command = "\"" + helper + "\" idle " + base + " 900";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(helper.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &process)) {
      started.push_back(process);
      const HANDLE waitFor[] = {ready, process.hProcess};
      WaitForMultipleObjects(2, waitFor, FALSE, 30000);
    }
    CloseHandle(ready);
  }
  std::printf("%zu programs started in %.1f s\n", started.size(), Since(startAll) / 1000);

  tw::Win32System system(tw::Win32System::Capture::None);
  tw::test::SilentPrompter prompter;
  tw::TAppContext context(system.Get(), prompter, tw::DefaultLinkSettings(), tw::test::ScratchFolder());
  const std::string archive = ProgramFolder() + "Ref.dbd";
  tw::SignatureTable mainDb;
  if (GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES)
    tw::LoadSignatureSet(archive, context.Signatures, mainDb);

  tw::test::TestWinFrame frame;
  tw::TProcessManagerPage page(context, frame, tw::kProcessPage);
  frame.Place(page);

  std::vector<double> pageTimes, logicTimes, bareTimes;
  size_t modules = 0, bareModules = 0;
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    page.Refresh();
    UpdateWindow(page.ProList());
    pageTimes.push_back(Since(start));

    start = Clock::now();
    page.Manager().Refresh3Click();
    logicTimes.push_back(Since(start));

    start = Clock::now();
    bareModules = BareWalk();
    bareTimes.push_back(Since(start));
  }
  for (const tw::TProcessRow& row : page.Manager().ProList) modules += row.Modules.size();

  const double pageMs = Median(pageTimes), logicMs = Median(logicTimes), bareMs = Median(bareTimes);
  std::printf("%zu processes listed with %zu modules (bare walk: %zu modules), median of %d rounds\n",
              page.Manager().ProList.size(), modules, bareModules, rounds);
  std::printf("page refresh, shown and painted:     %8.1f ms\n", pageMs);
  std::printf("the logic's refresh, a round alone:  %8.1f ms\n", logicMs);
  std::printf("bare tool-help walk with modules:    %8.1f ms\n", bareMs);
  std::printf("ratio page / bare walk:              %8.2f\n", pageMs / bareMs);

  for (const PROCESS_INFORMATION& process : started) {
    TerminateProcess(process.hProcess, 0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return 0;
}
