// The process list and its terminate operations, and the process stage.
#include <functional>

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

TEST(OperateProcessTest, KillByPathFailsWhenAProcessStaysAndSparesWindowsOwn) {
  MemoryProcesses processes;
  processes.AddProcess(1, "a.exe", 0, "C:\\a.exe");
  processes.AddWindow(1);
  processes.Protect(1);
  int pumps = 0;
  TOperateProcess operate(processes, [&] { ++pumps; }, "C:\\WINDOWS\\system32");
  EXPECT_FALSE(operate.KillProcessByPath("C:\\a.exe"));
  EXPECT_GE(pumps, 1);
  // A process whose end stops Windows is left alone: marked critical, or
  // one of Windows' own programs in the system folder.
  processes.AddProcess(2, "b.exe", 0, "C:\\b.exe");
  processes.AddWindow(2);
  processes.MarkCritical(2);
  processes.AddProcess(3, "csrss.exe", 0, "C:\\WINDOWS\\system32\\csrss.exe");
  processes.AddWindow(3);
  EXPECT_TRUE(operate.KillProcessByPath("C:\\b.exe"));
  EXPECT_TRUE(operate.KillProcessByPath("c:\\windows\\system32\\CSRSS.EXE"));
  EXPECT_TRUE(processes.Running(2));
  EXPECT_TRUE(processes.Running(3));
  EXPECT_TRUE(processes.Terminated().empty());
}

TEST(OperateProcessTest, ProcessWithoutWindowsIsNotEndedByPath) {
  MemoryProcesses processes;
  processes.AddProcess(1, "a.exe", 0, "C:\\a.exe");
  TOperateProcess operate(processes);
  EXPECT_TRUE(operate.KillProcessByPath("C:\\a.exe"));
  EXPECT_TRUE(processes.Terminated().empty());
}

TEST(OperateProcessTest, ProgramThatRestartsItselfDoesNotKeepTheLoopGoing) {
  MemoryProcesses processes;
  uint32_t next = 1;
  processes.AddProcess(next, "a.exe", 0, "C:\\a.exe");
  processes.AddWindow(next);
  processes.OnTerminate([&](const ProcessEntry&) {
    ++next;
    processes.AddProcess(next, "a.exe", 0, "C:\\a.exe");
    processes.AddWindow(next);
  });
  TOperateProcess operate(processes);
  EXPECT_FALSE(operate.KillProcessByPath("C:\\a.exe"));
  EXPECT_EQ(processes.Terminated().size(), static_cast<size_t>(TOperateProcess::kMaxKills));
}

// A listed process is ended only while it is still that process: one
// opened handle tells when it started and what it runs, and ends it.
TEST(OperateProcessTest, AListedProcessIsEndedOnlyWhileItIsStillTheOneListed) {
  constexpr char kSpy[] = "C:\\Spy\\spy.exe";
  const struct {
    const char* what;
    std::function<void(MemoryProcesses&)> after;  // between the listing and the end
    TListedState state;
    bool runsAfter;  // whatever has identifier 8, after the end
  } cases[] = {
      {"unchanged", [](MemoryProcesses&) {}, TListedState::Listed, false},
      {"ended", [](MemoryProcesses& p) { p.End(8); }, TListedState::Gone, false},
      {"replaced by another copy", [&](MemoryProcesses& p) { p.Replace(8, "spy.exe", kSpy); }, TListedState::Gone,
       true},
      {"replaced within the same tick by another program",
       [](MemoryProcesses& p) { p.Replace(8, "spy.exe", "C:\\Other\\spy.exe", true); }, TListedState::Gone, true},
      {"replaced by a program that hides its image", [](MemoryProcesses& p) { p.Replace(8, "spy.exe", "", true); },
       TListedState::Gone, true},
      {"replaced by one that refuses",
       [&](MemoryProcesses& p) {
         p.Replace(8, "spy.exe", kSpy);
         p.RefuseReading(8);
       },
       TListedState::Refused, true},
      {"critical", [](MemoryProcesses& p) { p.MarkCritical(8); }, TListedState::StopsWindows, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProcesses processes;
    processes.AddProcess(8, "spy.exe", 0, kSpy);
    const ProcessIdentity listed = processes.IdentityOf(8);
    c.after(processes);
    TListedProcess process(processes, listed, "C:\\WINDOWS\\system32");
    EXPECT_EQ(process.State(), c.state);
    EXPECT_EQ(process.End(), c.state == TListedState::Listed);
    EXPECT_EQ(processes.Terminated(), c.state == TListedState::Listed ? std::vector<uint32_t>{8} : std::vector<uint32_t>{});
    EXPECT_EQ(processes.Running(8), c.runsAfter);
  }
  // A listing that could not ask when the process started cannot tell it
  // from a later one.
  MemoryProcesses processes;
  processes.AddProcess(8, "spy.exe", 0, kSpy);
  EXPECT_EQ(TListedProcess(processes, {8, 0, std::string(kSpy)}, "").State(), TListedState::Unchecked);
}

TEST(OperateProcessTest, WindowsOwnProgramsAreKnownByTheirPathInTheSystemFolder) {
  const struct {
    const char* image;
    bool stops;
  } cases[] = {
      {"C:\\WINDOWS\\system32\\smss.exe", true},     {"c:\\windows\\SYSTEM32\\CSRSS.EXE", true},
      {"C:\\WINDOWS\\system32\\winlogon.exe", true}, {"C:\\WINDOWS\\system32\\lsass.exe", true},
      {"C:\\WINDOWS\\system32\\services.exe", true}, {"\\\\?\\C:\\WINDOWS\\system32\\wininit.exe", true},
      // The same names elsewhere are other programs.
      {"C:\\WINDOWS\\system32\\drivers\\lsass.exe", false}, {"C:\\Temp\\csrss.exe", false},
      {"C:\\WINDOWS\\system32\\svchost.exe", false}, {"C:\\WINDOWS\\system32\\lsass.exe.bak", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    MemoryProcesses processes;
    processes.AddProcess(8, "x.exe", 0, c.image);
    TListedProcess process(processes, processes.IdentityOf(8), "C:\\WINDOWS\\system32");
    EXPECT_EQ(process.State(), c.stops ? TListedState::StopsWindows : TListedState::Listed);
  }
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
  // Each keeps the process it saw, for removal to end that one only.
  for (const auto& [row, id] : {std::pair{0, 1u}, {1, 2u}, {2, 1u}}) {
    const ProcessIdentity& seen = results.Rows[static_cast<size_t>(row)].Process;
    EXPECT_EQ(seen.processId, id);
    EXPECT_EQ(seen.creationTime, processes.IdentityOf(id).creationTime);
    EXPECT_NE(seen.creationTime, 0u);
  }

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
