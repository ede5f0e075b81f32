// The process list and its terminate operations, and the process stage.
#include "pagekit/UOperateProcess.h"
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

TEST(OperateProcessTest, ListsOneEntryPerWindowWithTheOwnersUpperCasedFile) {
  MemoryProcesses processes;
  processes.AddProcess(10, "Spy.exe");
  processes.AddProcess(11, "nowindow.exe");
  const uint64_t first = processes.AddWindow(10, "Main", "SpyMain", true);
  processes.AddWindow(12, "Orphan", "Gone", false);  // its process has left the snapshot
  processes.AddWindow(10, "Tool", "SpyTool", false);
  TOperateProcess operate(processes);
  operate.EnumProcessWindows();
  const auto& list = operate.ProcessInfoList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].ExeName, "SPY.EXE");
  EXPECT_EQ(list[0].WindowTitle, "Main");
  EXPECT_EQ(list[0].WindowClass, "SpyMain");
  EXPECT_TRUE(list[0].Visible);
  EXPECT_EQ(list[0].WindowHandle, first);
  EXPECT_EQ(list[0].ProcessId, 10u);
  EXPECT_EQ(list[0].ThreadId, 101u);
  EXPECT_EQ(list[1].ExeName, "");
  EXPECT_FALSE(list[1].Visible);
  EXPECT_EQ(list[2].WindowTitle, "Tool");
}

TEST(OperateProcessTest, KillByNameEndsWholeFileNameMatchesOnly) {
  struct Process {
    uint32_t pid;
    const char* exe;
  };
  struct Case {
    const char* name;
    bool all;
    std::vector<Process> running;
    std::vector<uint32_t> ended;
    bool result;
  } cases[] = {
      {"a.exe", true, {{1, "java.exe"}, {2, "a.exe"}}, {2}, true},
      {"c:\\program files\\x\\A.EXE", true, {{1, "java.exe"}, {2, "a.exe"}}, {2}, true},
      {"c:a.exe", true, {{2, "a.exe"}}, {2}, true},
      // Systems that report full paths: the path must end in "\" + the name.
      {"a.exe", true, {{1, "C:\\WINDOWS\\JAVA.EXE"}, {2, "C:\\WINDOWS\\A.EXE"}}, {2}, true},
      {"a.exe", true, {{1, "a.exe"}, {2, "a.exe"}}, {1, 2}, true},
      {"a.exe", false, {{1, "a.exe"}, {2, "a.exe"}}, {1}, true},
      {"b.exe", true, {{1, "a.exe"}}, {}, true},
      {"", true, {{1, "a.exe"}}, {}, false},
      {"c:\\folder\\", true, {{1, "a.exe"}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryProcesses processes;
    for (const Process& process : c.running) {
      processes.AddProcess(process.pid, process.exe);
      processes.AddWindow(process.pid);
    }
    TOperateProcess operate(processes);
    EXPECT_EQ(operate.KillProcessByName(c.name, c.all), c.result);
    EXPECT_EQ(processes.Terminated(), c.ended);
  }
}

TEST(OperateProcessTest, KillByPathEndsOnlyTheProcessesRunningThatFile) {
  struct Process {
    uint32_t pid;
    const char* image;
  };
  const std::vector<Process> running{{1, "C:\\Windows\\System32\\svchost.exe"},
                                     {2, "C:\\Windows\\System32\\wins\\svchost.exe"},
                                     {3, "c:\\windows\\system32\\WINS\\svchost.exe"},
                                     {4, "\\\\server\\share\\svchost.exe"}};
  const struct {
    const char* path;
    std::vector<uint32_t> ended;
    bool result;
  } cases[] = {
      {"c:\\windows\\system32\\wins\\svchost.exe", {2, 3}, true},
      {"C:/Windows/System32/svchost.exe", {1}, true},
      {"\\\\SERVER\\share\\svchost.exe", {4}, true},
      {"c:\\other\\svchost.exe", {}, true},
      // Not a full path: nothing to compare with, nothing ends.
      {"svchost.exe", {}, false},
      {"wins\\svchost.exe", {}, false},
      {"", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    MemoryProcesses processes;
    for (const Process& process : running) {
      processes.AddProcess(process.pid, "svchost.exe", 0, process.image);
      processes.AddWindow(process.pid);
      processes.AddWindow(process.pid);
    }
    TOperateProcess operate(processes);
    EXPECT_EQ(operate.KillProcessByPath(c.path), c.result);
    EXPECT_EQ(processes.Terminated(), c.ended);
  }
}

TEST(OperateProcessTest, KillFailsWhenAProcessStays) {
  MemoryProcesses processes;
  processes.AddProcess(1, "a.exe");
  processes.AddWindow(1);
  processes.Protect(1);
  int pumps = 0;
  TOperateProcess operate(processes, [&] { ++pumps; });
  EXPECT_FALSE(operate.KillProcessById(1));
  EXPECT_FALSE(operate.KillProcessByName("a.exe", true));
  EXPECT_GE(pumps, 1);
  processes.AddProcess(2, "b.exe", 0, "C:\\b.exe");
  processes.AddWindow(2);
  processes.Protect(2);
  EXPECT_FALSE(operate.KillProcessByPath("C:\\b.exe"));
}

TEST(OperateProcessTest, ProcessWithoutWindowsIsNotEndedByName) {
  MemoryProcesses processes;
  processes.AddProcess(1, "a.exe");
  TOperateProcess operate(processes);
  EXPECT_TRUE(operate.KillProcessByName("a.exe", true));
  EXPECT_TRUE(processes.Terminated().empty());
}

TEST(OperateProcessTest, ProgramThatRestartsItselfDoesNotKeepTheLoopGoing) {
  MemoryProcesses processes;
  uint32_t next = 1;
  processes.AddProcess(next, "a.exe");
  processes.AddWindow(next);
  processes.OnTerminate([&](const ProcessEntry&) {
    ++next;
    processes.AddProcess(next, "a.exe");
    processes.AddWindow(next);
  });
  TOperateProcess operate(processes);
  EXPECT_FALSE(operate.KillProcessByName("a.exe", true));
  EXPECT_EQ(processes.Terminated().size(), static_cast<size_t>(TOperateProcess::kMaxKills));
}

class ProcessStageTest : public ScanFixture {
 protected:
  void SetUp() override {
    signatures.ProcessDb = {"spy.exe=#Spy Thing", "vir.exe=$Bad Worm", "sys.exe=@Host", "tool.exe=%Tool"};
    OnlyStages({kProcessStage});
  }
};

TEST_F(ProcessStageTest, ReportsSpywareAndVirusesOncePerWindow) {
  processes.AddProcess(1, "Spy.exe");
  processes.AddProcess(2, "C:\\WINDOWS\\VIR.EXE");
  processes.AddProcess(3, "sys.exe");
  processes.AddProcess(4, "tool.exe");
  processes.AddWindow(1);
  processes.AddWindow(2);
  processes.AddWindow(3);
  processes.AddWindow(4);
  processes.AddWindow(9);  // not in the snapshot: "(Unknown)"
  processes.AddWindow(1);
  Scan();
  ASSERT_EQ(results.Rows.size(), 3u);
  const TFindingRow& spy = results.Rows[0];
  EXPECT_EQ(spy.InfectionType, "Running Process");
  EXPECT_EQ(spy.ObjectName, "(Spyware/Adware) Spy Thing");
  EXPECT_EQ(spy.Risk, "High");
  EXPECT_EQ(spy.InfectionEntry, "spy.exe");
  EXPECT_EQ(spy.ImageIndex, 2);
  EXPECT_FALSE(spy.Checked);
  EXPECT_EQ(results.Rows[1].ObjectName, "(Virus/Trojan/Worm) Bad Worm");
  EXPECT_EQ(results.Rows[1].InfectionEntry, "c:\\windows\\vir.exe");
  EXPECT_EQ(results.Rows[2].InfectionEntry, "spy.exe");

  const Shown& last = LastBeforeCompletion();
  EXPECT_EQ(last.processed, "6");
  EXPECT_EQ(last.found, "3");
  EXPECT_EQ(last.entry, "SPY.EXE");
  EXPECT_EQ(view.waited, 6 * 50);
  EXPECT_EQ(view.pumps, 6);
}

// The stage judges a program by the name the snapshot gives, which every
// user gets for every process: one that refuses to be opened (an elevated
// program's window on the user's desktop) is judged as any other, whoever
// runs the scan, and nothing is read of it.
TEST_F(ProcessStageTest, AProcessThatRefusesToBeOpenedIsJudgedByItsSnapshotNameAsAnyOther) {
  for (const MemoryProcesses::User user : {MemoryProcesses::User::Standard, MemoryProcesses::User::Administrator}) {
    SCOPED_TRACE(user == MemoryProcesses::User::Standard ? "standard user" : "administrator");
    processes = MemoryProcesses(user);
    processes.AddProcess(1, "Spy.exe");
    processes.AdministratorOnly(1);
    processes.AddProcess(2, "vir.exe");
    processes.RefuseReading(2);
    processes.AddProcess(3, "tool.exe");
    processes.AdministratorOnly(3);
    for (const uint32_t id : {1u, 2u, 3u}) processes.AddWindow(id);
    results.Rows.clear();
    view.shown.clear();
    OnlyStages({kProcessStage});
    Scan();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"spy.exe", "vir.exe"}));
    EXPECT_EQ(LastBeforeCompletion().processed, "3");
    EXPECT_EQ(LastBeforeCompletion().found, "2");
    EXPECT_TRUE(processes.Terminated().empty());
  }
}

TEST_F(ProcessStageTest, ProgressStepsOverTheListAndASingleWindowShowsDone) {
  struct Case {
    int windows;
    std::vector<int> totals;
  } cases[] = {{4, {0, 33, 66, 100}}, {1, {100}}};
  for (const Case& c : cases) {
    MemoryProcesses fresh;
    processes = std::move(fresh);
    processes.AddProcess(1, "a.exe");
    for (int i = 0; i < c.windows; ++i) processes.AddWindow(1);
    view.shown.clear();
    OnlyStages({kProcessStage});
    Scan();
    // The total bar at each item, as the item counter moves.
    std::vector<int> totals;
    std::string processed = "0";
    for (const Shown& s : view.shown) {
      if (s.currentL != "Process Scanner" || s.processed == processed) continue;
      processed = s.processed;
      totals.push_back(s.total);
    }
    EXPECT_EQ(totals, c.totals) << c.windows;
    EXPECT_EQ(LastBeforeCompletion().percent, "100%");
    EXPECT_EQ(LastBeforeCompletion().current, 99);
  }
}

}  // namespace
}  // namespace tw::test
