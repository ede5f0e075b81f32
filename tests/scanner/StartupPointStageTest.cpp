// The registry stage's startup points and scheduled tasks: every point whose
// value names a file the process table lists is a finding, as is a task
// whose program it lists; removal deletes (or repairs) exactly that value or
// task after its backup, a standard user is refused the machine's, and each
// comes back from its backup.
#include "common/ListSort.h"
#include "pagekit/IgnoreList.h"
#include "pagekit/Quarantine.h"
#include "pagekit/UOperateProcess.h"
#include "routines/Backups.h"
#include "scanner/ScanResults.h"
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

constexpr char kWinNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\";
constexpr char kPolicyRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run";
constexpr char kSpyThing[] = "(Spyware/Adware) Spy Thing";

std::string TaskOf(const std::string& actions) {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <Actions Context=\"Author\">" + actions + "</Actions>\n"
         "</Task>\n";
}
std::string ExecOf(const std::string& command) { return "<Exec><Command>" + command + "</Command></Exec>"; }

class StartupPointStageTest : public ScanFixture {
 protected:
  void SetUp() override {
    signatures.ProcessDb = {"spy.exe=#Spy Thing", "worm.dll=$Bad Worm", "tool.exe=%Tool"};
    OnlyStages({kRegistryStage});
  }
  // Planted as an installer (an administrator) would.
  void Put(RegRoot root, const std::string& path, const std::string& name, const std::string& data,
           RegType type = RegType::String) {
    OpenedKey key = p.registry.Administrator().CreateKey(root, path);
    ASSERT_TRUE(key);
    key->WriteString(name, data, type);
  }
  std::optional<std::string> Value(RegRoot root, const std::string& path, const std::string& name) {
    OpenedKey key = p.registry.OpenKey(root, path, RegAccess::Read);
    if (!key || !key->ValueExists(name)) return std::nullopt;
    return key->ReadString(name);
  }
  // "type|object|entry|repair" per finding.
  std::vector<std::string> Findings() const {
    std::vector<std::string> found;
    for (const TFindingRow& row : results.Rows)
      found.push_back(row.InfectionType + "|" + row.ObjectName + "|" + row.InfectionEntry + "|" + row.RepairText);
    return found;
  }
};

TEST_F(StartupPointStageTest, EachStartupPointNamingAListedFileIsOneFinding) {
  constexpr RegRoot M = RegRoot::LocalMachine;
  constexpr RegRoot U = RegRoot::CurrentUser;
  const std::string ifeo = std::string(kWinNt) + "Image File Execution Options\\notepad.exe";
  const std::string winlogon = std::string(kWinNt) + "Winlogon";
  const std::string windows = std::string(kWinNt) + "Windows";
  struct Case {
    RegRoot root;
    std::string path, name, data;
    std::string found;  // "" for none, else "object|repair"
    bool loadAppInit = false;
  } cases[] = {
      {M, ifeo, "Debugger", "C:\\Bad\\spy.exe", std::string(kSpyThing) + "|"},
      {M, std::string(kWinNt) + "SilentProcessExit\\notepad.exe", "MonitorProcess", "\"C:\\Bad\\spy.exe\" -watch",
       std::string(kSpyThing) + "|"},
      {M, "Software\\Microsoft\\Active Setup\\Installed Components\\{5A5A5A5A-0000-0000-0000-000000000001}",
       "StubPath", "C:\\Bad\\spy.exe /install", std::string(kSpyThing) + "|"},
      {M, windows, "AppInit_DLLs", "C:\\Bad\\worm.dll", "(Virus/Trojan/Worm) Bad Worm|", true},
      {M, windows, "AppInit_DLLs", "C:\\Tools\\hook.dll,C:\\Bad\\worm.dll", "(Virus/Trojan/Worm) Bad Worm|", true},
      {M, windows, "AppInit_DLLs", "C:\\Tools\\hook.dll C:\\Bad\\worm.dll", "(Virus/Trojan/Worm) Bad Worm|", true},
      // Windows loads the list only while LoadAppInit_DLLs is 1.
      {M, windows, "AppInit_DLLs", "C:\\Bad\\worm.dll", ""},
      {M, "System\\CurrentControlSet\\Control\\Session Manager\\AppCertDlls", "bad", "C:\\Bad\\worm.dll",
       "(Virus/Trojan/Worm) Bad Worm|"},
      {M, winlogon + "\\Notify\\bad", "DllName", "worm.dll", "(Virus/Trojan/Worm) Bad Worm|"},
      // The machine's shell gets Windows' own back; the user's value goes,
      // and the machine's applies again; Taskman is no part of Windows.
      {M, winlogon, "Shell", "C:\\Bad\\spy.exe", std::string(kSpyThing) + "|explorer.exe"},
      {U, winlogon, "Userinit", "C:\\Bad\\spy.exe,", std::string(kSpyThing) + "|"},
      // A program put after Windows' own in the machine's list.
      {M, winlogon, "Userinit", "C:\\WINDOWS\\system32\\userinit.exe,C:\\Bad\\spy.exe",
       std::string(kSpyThing) + "|C:\\WINDOWS\\system32\\userinit.exe,"},
      {M, winlogon, "Taskman", "C:\\Bad\\spy.exe", std::string(kSpyThing) + "|"},
      {U, kPolicyRun, "bad", "C:\\Bad\\spy.exe", std::string(kSpyThing) + "|"},
      {M, kPolicyRun, "bad", "C:\\Bad\\spy.exe", std::string(kSpyThing) + "|"},
      {U, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "bad", "C:\\Bad\\spy.exe",
       std::string(kSpyThing) + "|"},
      // Software the table knows but does not condemn, and a file it does not list.
      {M, ifeo, "Debugger", "C:\\Tools\\tool.exe", ""},
      {M, ifeo, "Debugger", "C:\\Tools\\debugger.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.name + "=" + c.data);
    MemoryRegistry fresh;
    p.registry = std::move(fresh);
    results.Clear();
    Put(c.root, c.path, c.name, c.data);
    if (c.loadAppInit) p.registry.Administrator().CreateKey(c.root, c.path)->WriteInteger("LoadAppInit_DLLs", 1);
    Scan();
    if (c.found.empty()) {
      EXPECT_EQ(Findings(), std::vector<std::string>{});
      continue;
    }
    const std::string root = c.root == M ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    const size_t bar = c.found.find('|');
    EXPECT_EQ(Findings(), std::vector<std::string>{"Startup Entry|" + c.found.substr(0, bar) + "|" + root + c.path +
                                                   "\\" + c.name + "|" + c.found.substr(bar + 1)});
    ASSERT_EQ(results.Rows.size(), 1u);
    EXPECT_EQ(results.Rows[0].Place.path, c.path);
    EXPECT_EQ(results.Rows[0].ValueName, c.name);
    EXPECT_EQ(results.Rows[0].Risk, "High");
  }
}

// Any action of a task counts, a COM handler by its registered server; a
// damaged definition and a Task Scheduler out of reach cost only the tasks.
TEST_F(StartupPointStageTest, ATaskWhoseProgramTheTableListsIsOneFinding) {
  p.files.PutFile("C:\\Tools\\tool.exe", "MZ");
  const std::string com = "{5A5A5A5A-0000-0000-0000-000000000002}";
  Put(RegRoot::LocalMachine, "Software\\Classes\\CLSID\\" + com + "\\InprocServer32", "", "C:\\Bad\\worm.dll");
  tasks.Add("\\Updater", TaskOf(ExecOf("C:\\Bad\\spy.exe")));
  tasks.Add("\\Vendor\\Second", TaskOf(ExecOf("C:\\Tools\\tool.exe") + ExecOf("\"%LOCALAPPDATA%\\spy.exe\"")));
  tasks.Add("\\Vendor\\Handler", TaskOf("<ComHandler><ClassId>" + com + "</ClassId></ComHandler>"));
  tasks.Add("\\Vendor\\Fine", TaskOf(ExecOf("C:\\Tools\\tool.exe")));
  tasks.Add("\\Vendor\\Damaged", "<Task><Actions><Exec><Command>C:\\Bad\\spy.exe");
  Scan();
  std::vector<std::string> found = Findings();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{std::string("Scheduled Task|") + kSpyThing + "|\\Updater|",
                                             std::string("Scheduled Task|") + kSpyThing + "|\\Vendor\\Second|",
                                             "Scheduled Task|(Virus/Trojan/Worm) Bad Worm|\\Vendor\\Handler|"}));
  for (const TFindingRow& row : results.Rows) EXPECT_FALSE(row.TaskXml.empty()) << row.InfectionEntry;

  results.Clear();
  tasks.SetUnavailable(true);
  Put(RegRoot::CurrentUser, kPolicyRun, "bad", "C:\\Bad\\spy.exe");
  Scan();
  EXPECT_EQ(Findings(), (std::vector<std::string>{std::string("Startup Entry|") + kSpyThing + "|HKEY_CURRENT_USER\\" +
                                                  kPolicyRun + "\\bad|"}));
}

// Removal in both roles: a standard user removes the user's value and is
// refused the machine's value and task, which keep their rows; an
// administrator removes them (the machine's shell repaired to Windows' own),
// and every backup brings its value or task back.
TEST_F(StartupPointStageTest, RemovalAndRestoreOfEachKindInBothRoles) {
  const std::string ifeo = std::string(kWinNt) + "Image File Execution Options\\notepad.exe";
  const std::string winlogon = std::string(kWinNt) + "Winlogon";
  Put(RegRoot::LocalMachine, ifeo, "Debugger", "C:\\Bad\\spy.exe");
  Put(RegRoot::LocalMachine, winlogon, "Shell", "C:\\Bad\\spy.exe");
  Put(RegRoot::CurrentUser, kPolicyRun, "bad", "C:\\Bad\\spy.exe");
  const std::string xml = TaskOf(ExecOf("C:\\Bad\\spy.exe"));
  tasks.Add("\\Updater", xml);
  Scan();
  ASSERT_EQ(results.Rows.size(), 4u);

  TListSortState sort;
  PortableCollation collation;
  MemoryProcesses none;
  TOperateProcess operate{none};
  IniFile ini{p.profiles, std::string(kAppPath) + "Common.ini"};
  TQuarantine quarantine{p.files, ini, kAppPath};
  TIgnoreList ignore;
  TBackups userBackups{p.registry, p.files, p.profiles, kAppPath};
  TBackups adminBackups{p.registry.Administrator(), p.files, p.profiles, kAppPath};
  adminBackups.UseTasks(tasks.Administrator());
  const auto remove = [&](Registry& registry, TBackups& backups, ScheduledTasks& taskScheduler) {
    for (TFindingRow& row : results.Rows) row.Checked = true;
    TScanResults page({.ScanList = results, .SortState = sort, .Collation = collation, .prompter = prompter,
                       .files = p.files, .registry = registry, .backups = backups, .tasks = taskScheduler,
                       .urlCache = cache, .operateProcess = operate, .MyIni = ini, .quarantine = quarantine,
                       .ignoreList = ignore, .ApplicationTitle = "Tidewall", .ReportHeader = {}, .Now = {}});
    page.RemoveNow1Click(false, kFileRemovalQuarantine);
  };

  prompter.boxes.clear();
  remove(p.registry, userBackups, tasks.StandardUser());
  EXPECT_EQ(Value(RegRoot::CurrentUser, kPolicyRun, "bad"), std::nullopt);
  EXPECT_EQ(Value(RegRoot::LocalMachine, ifeo, "Debugger"), "C:\\Bad\\spy.exe");
  EXPECT_EQ(Value(RegRoot::LocalMachine, winlogon, "Shell"), "C:\\Bad\\spy.exe");
  EXPECT_TRUE(tasks.Exists("\\Updater"));
  const std::vector<std::string> told = prompter.Texts();
  ASSERT_EQ(told.size(), 2u);
  for (const std::string& refused : {"HKEY_LOCAL_MACHINE\\" + ifeo, "HKEY_LOCAL_MACHINE\\" + winlogon,
                                     std::string("Can not delete the scheduled task")})
    EXPECT_NE(told[0].find(refused), std::string::npos) << refused << "\n" << told[0];
  EXPECT_EQ(told[1], "Congratulations! You have removed 1 infections!");
  EXPECT_EQ(results.Rows.size(), 3u);

  remove(p.registry.Administrator(), adminBackups, tasks.Administrator());
  EXPECT_TRUE(results.Rows.empty());
  EXPECT_EQ(Value(RegRoot::LocalMachine, ifeo, "Debugger"), std::nullopt);
  EXPECT_EQ(Value(RegRoot::LocalMachine, winlogon, "Shell"), "explorer.exe");
  EXPECT_FALSE(tasks.Exists("\\Updater"));

  // A task's definition is saved before the Task Scheduler is asked: the
  // refused deletion left a backup too.
  const std::vector<TBackupEntry> saved = adminBackups.List();
  ASSERT_EQ(saved.size(), 5u);
  for (const TBackupEntry& entry : saved) adminBackups.Restore(entry.Id);
  EXPECT_EQ(Value(RegRoot::CurrentUser, kPolicyRun, "bad"), "C:\\Bad\\spy.exe");
  EXPECT_EQ(Value(RegRoot::LocalMachine, ifeo, "Debugger"), "C:\\Bad\\spy.exe");
  EXPECT_EQ(Value(RegRoot::LocalMachine, winlogon, "Shell"), "C:\\Bad\\spy.exe");
  ASSERT_TRUE(tasks.Exists("\\Updater"));
  for (const RegisteredTask& task : tasks.List()) {
    if (task.path == "\\Updater") {
      EXPECT_EQ(task.xml, xml);
    }
  }
}

}  // namespace
}  // namespace tw::test
