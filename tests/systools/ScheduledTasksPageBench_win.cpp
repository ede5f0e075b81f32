// Benchmark, not a test: the Scheduled Tasks page's refresh over 500 tasks in
// ten folders against the bare walk of the Task Scheduler's interface (every
// folder, every task with its definition), measured in the same run. Wine
// keeps no command of a registered definition, so the page is also timed
// with the definitions as they were registered (what Windows hands back),
// over the same walk: the reading, judging and file checks of every command.
// Run it in a fresh prefix (scripts/wine-run): it registers the tasks.
//   bench_taskspage [ROUNDS]
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32System.h"
#include "signatures/SignatureSet.h"
#include "systools/ScheduledTasksPage_win.h"
#include "tests/support/SilentPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The real walk, each task's definition replaced by the one registered.
class RegisteredDefinitions final : public tw::ScheduledTasks {
 public:
  RegisteredDefinitions(tw::ScheduledTasks& real, const std::map<std::string, std::string>& xml)
      : real_(real), xml_(xml) {}
  std::vector<tw::RegisteredTask> List() override {
    std::vector<tw::RegisteredTask> tasks = real_.List();
    for (tw::RegisteredTask& task : tasks)
      if (auto found = xml_.find(task.path); found != xml_.end()) task.xml = found->second;
    return tasks;
  }
  void SetEnabled(std::string_view path, bool enabled) override { real_.SetEnabled(path, enabled); }
  void Delete(std::string_view path) override { real_.Delete(path); }
  void Register(std::string_view path, std::string_view xml) override { real_.Register(path, xml); }

 private:
  tw::ScheduledTasks& real_;
  const std::map<std::string, std::string>& xml_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  tw::Win32System system(tw::Win32System::Capture::None);
  tw::test::SilentPrompter prompter;
  const std::string app = tw::test::ScratchFolder();
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string archive = exe;
  archive = archive.substr(0, archive.find_last_of('\\') + 1) + "Ref.dbd";

  // 500 tasks in ten folders: programs of the system folder, of Program
  // Files, of the user's profile and missing ones, a PowerShell command
  // among them, logon, daily and repeated triggers.
  const char* const programs[] = {"C:\\windows\\system32\\notepad.exe", "\"C:\\Program Files\\Vendor\\agent.exe\"",
                                  "%LOCALAPPDATA%\\Updater\\update.exe", "C:\\Missing\\gone.exe",
                                  "powershell.exe"};
  const char* const triggers[] = {
      "<LogonTrigger><Enabled>true</Enabled></LogonTrigger>",
      "<CalendarTrigger><StartBoundary>2024-01-01T09:00:00</StartBoundary><ScheduleByDay><DaysInterval>1</DaysInterval>"
      "</ScheduleByDay></CalendarTrigger>",
      "<TimeTrigger><StartBoundary>2024-01-01T00:00:00</StartBoundary><Repetition><Interval>PT15M</Interval>"
      "</Repetition></TimeTrigger>"};
  std::map<std::string, std::string> registered;
  for (int i = 0; i < 500; ++i) {
    const std::string path = "\\Bench" + std::to_string(i % 10) + "\\Task" + std::to_string(i);
    const std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
                    "  <RegistrationInfo><Author>Vendor ") + std::to_string(i % 7) + "</Author></RegistrationInfo>\n"
        "  <Triggers>" + triggers[i % 3] + "</Triggers>\n"
        "  <Settings><Enabled>true</Enabled><Hidden>" + (i % 4 == 0 ? "true" : "false") + "</Hidden></Settings>\n"
        "  <Actions Context=\"Author\"><Exec><Command>" + programs[i % 5] + "</Command><Arguments>" +
        (i % 5 == 4 ? "-NoProfile -enc SQBFAFgA" : "/run") + "</Arguments></Exec></Actions>\n</Task>\n";
    system.Get().tasks.Register(path, xml);
    registered[path] = xml;
  }

  tw::TAppContext context(system.Get(), prompter, tw::DefaultLinkSettings(), app);
  tw::SignatureTable mainDb;
  if (GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES)
    tw::LoadSignatureSet(archive, context.Signatures, mainDb);
  RegisteredDefinitions whole(system.Get().tasks, registered);
  const tw::TAppSystem parts = system.Get();
  tw::TAppContext wholeContext({.platform = parts.platform, .processes = parts.processes, .urlCache = parts.urlCache,
                                .searcher = parts.searcher, .services = parts.services, .netTables = parts.netTables,
                                .nameLookup = parts.nameLookup, .tasks = whole, .signatures = parts.signatures,
                                .eventLog = parts.eventLog,
                                .capture = nullptr},
                               prompter, tw::DefaultLinkSettings(), app);
  wholeContext.Signatures = context.Signatures;

  tw::test::TestWinFrame frame;
  tw::TScheduledTasksPage page(context, frame, tw::kScheduledTasksPage);
  frame.Place(page);
  tw::TScheduledTasks wholeModel(wholeContext);

  std::vector<double> pageTimes, wholeTimes, walkTimes;
  size_t rows = 0, walked = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    page.Refresh();
    UpdateWindow(page.List());
    pageTimes.push_back(Since(start));
    rows = page.Model().TaskList.size();

    start = Clock::now();
    wholeModel.Refresh1Click();
    wholeTimes.push_back(Since(start));

    start = Clock::now();
    walked = system.Get().tasks.List().size();
    walkTimes.push_back(Since(start));
    tw::test::Pump(20);
  }
  const double pageMs = Median(pageTimes), wholeMs = Median(wholeTimes), walkMs = Median(walkTimes);
  std::printf("%zu rows listed (%zu tasks walked; %zu signature lines), median of %d rounds\n", rows, walked,
              context.Signatures.ProcessDb.size(), rounds);
  std::printf("page refresh, shown and painted:              %8.1f ms\n", pageMs);
  std::printf("logic's refresh, definitions as registered:   %8.1f ms\n", wholeMs);
  std::printf("bare walk of the interface:                   %8.1f ms\n", walkMs);
  std::printf("ratio page / bare walk:                       %8.2f\n", pageMs / walkMs);
  std::printf("ratio whole definitions / bare walk:          %8.2f\n", wholeMs / walkMs);
  for (const auto& [path, xml] : registered) system.Get().tasks.Delete(path);
  CoUninitialize();
  return 0;
}
