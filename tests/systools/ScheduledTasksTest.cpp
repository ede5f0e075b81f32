// The scheduled tasks page's logic over the fake Task Scheduler: what each
// kind of definition shows, the analysis and its warnings, and Disable,
// Enable, Delete and the restore of a deleted task in both roles.
#include "systools/ScheduledTasks.h"

#include <gtest/gtest.h>

#include "platform/TaskDefinition.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

using Owner = MemoryScheduledTasks::Owner;

constexpr char kLocal[] = "C:\\Users\\User\\AppData\\Local";

std::string Task(const std::string& actions, const std::string& triggers, const std::string& settings = "",
                 const std::string& author = "Vendor") {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo><Author>" + author + "</Author></RegistrationInfo>\n"
         "  <Triggers>" + triggers + "</Triggers>\n"
         "  <Settings>" + settings + "</Settings>\n"
         "  <Actions Context=\"Author\">" + actions + "</Actions>\n"
         "</Task>\n";
}
std::string Exec(const std::string& command, const std::string& arguments = "") {
  return "<Exec><Command>" + command + "</Command>" +
         (arguments.empty() ? "" : "<Arguments>" + arguments + "</Arguments>") + "</Exec>";
}
std::string Com(const std::string& classId) { return "<ComHandler><ClassId>" + classId + "</ClassId></ComHandler>"; }
constexpr char kLogon[] = "<LogonTrigger><Enabled>true</Enabled></LogonTrigger>";
constexpr char kDaily[] =
    "<CalendarTrigger><StartBoundary>2024-01-01T09:00:00</StartBoundary>"
    "<ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay></CalendarTrigger>";

class ScheduledTasksTest : public ::testing::Test {
 protected:
  explicit ScheduledTasksTest(MemoryRegistry::User user = MemoryRegistry::User::Standard) : app(user) {
    app.context.Signatures.ProcessDb = {"spy.exe=#Spy Thing", "sys.exe=@Host", "sys.dll=@Host Library", "tool.exe=%Tool"};
    app.platform.system.environment["LOCALAPPDATA"] = kLocal;
    app.platform.system.environment["PATH"] = "C:\\WINDOWS\\system32;C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0";
    for (const char* file : {"C:\\Program Files\\Tool Co\\tool.exe", "C:\\Program Files\\Sys\\sys.exe",
                             "C:\\Users\\User\\AppData\\Local\\Updater\\spy.exe", "C:\\WINDOWS\\system32\\sys.dll",
                             "C:\\WINDOWS\\system32\\wscript.exe",
                             "C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0\\powershell.exe"})
      app.platform.files.PutFile(file, "MZ");
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const TTaskRow& row : tasks.TaskList)
      rows.push_back(row.Name + "|" + row.Folder + "|" + row.Command + "|" + row.Triggers + "|" + row.Author + "|" +
                     row.State + "|" + row.Analysis);
    return rows;
  }
  int RowOf(const std::string& path) const {
    for (size_t at = 0; at < tasks.TaskList.size(); ++at)
      if (tasks.TaskList[at].Path == path) return static_cast<int>(at);
    return -1;
  }
  void Select(const std::string& path) {
    tasks.Refresh1Click();
    tasks.Selected = RowOf(path);
    ASSERT_GE(tasks.Selected, 0) << path;
  }

  test::TTestApp app;
  TScheduledTasks tasks{app.context};
};

class ScheduledTasksAdminTest : public ScheduledTasksTest {
 protected:
  ScheduledTasksAdminTest() : ScheduledTasksTest(MemoryRegistry::User::Administrator) {}
};

TEST_F(ScheduledTasksTest, EachKindOfDefinitionShowsItsRowAndAnalysis) {
  const std::string classId = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  auto server = app.platform.registry.Administrator().CreateKey(
      RegRoot::LocalMachine, "Software\\Classes\\CLSID\\" + classId + "\\InprocServer32");
  server->WriteString("", "%SystemRoot%\\system32\\sys.dll", RegType::ExpandString);
  const std::string localId = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}";
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::LocalMachine, "Software\\Classes\\CLSID\\" + localId + "\\LocalServer32")
      ->WriteString("", "\"C:\\Program Files\\Sys\\sys.exe\" /automation");
  auto& fake = app.tasks;
  fake.Add("\\Quoted", Task(Exec("\"C:\\Program Files\\Tool Co\\tool.exe\"", "/update now"), kDaily));
  fake.Add("\\Vendor\\Unquoted", Task(Exec("C:\\Program Files\\Sys\\sys.exe"), kLogon));
  fake.Add("\\Updater", Task(Exec("%LOCALAPPDATA%\\Updater\\spy.exe"), kLogon), Owner::ThisUser);
  fake.Add("\\Microsoft\\Windows\\Maintenance\\Handler", Task(Com(classId), "<BootTrigger/>", "", "Microsoft Corporation"));
  fake.Add("\\Local", Task(Com(localId), kLogon));
  fake.Add("\\Orphan", Task(Com("{00000000-0000-0000-0000-000000000001}"), ""));
  fake.Add("\\Two", Task(Exec("C:\\Program Files\\Sys\\sys.exe") + Exec("C:\\Program Files\\Tool Co\\tool.exe", "-q"),
                         std::string(kLogon) + "<BootTrigger><Enabled>false</Enabled></BootTrigger>"));
  fake.Add("\\Ghost", Task(Exec("C:\\Gone\\ghost.exe"), kLogon, "<Hidden>true</Hidden>"));
  fake.Add("\\Off", Task(Exec("C:\\Program Files\\Tool Co\\tool.exe"), kLogon, "<Enabled>false</Enabled>"));
  fake.Add("\\Broken", "<Task><Actions><Exec>");
  fake.Add("\\Encoded", Task(Exec("powershell.exe", "-NoProfile -enc SQBFAFgA"),
                             "<TimeTrigger><StartBoundary>2024-01-01T00:00:00</StartBoundary>"
                             "<Repetition><Interval>PT15M</Interval></Repetition></TimeTrigger>"));
  fake.Add("\\Script", Task(Exec("wscript.exe", "C:\\x.vbs"), kLogon));

  tasks.Refresh1Click();

  const std::string tool = "(General Software) Tool";
  EXPECT_EQ(Rows(), (std::vector<std::string>{
      "Broken|\\|(the definition can not be read)|||Unknown|(Unknown); Damaged definition",
      "Encoded|\\|powershell.exe -NoProfile -enc SQBFAFgA|Every 15 minutes|Vendor|Enabled|"
      "(Unknown); Script host or PowerShell with an encoded command",
      "Ghost|\\|C:\\Gone\\ghost.exe|At logon|Vendor|Enabled|(Unknown); Missing file; Hidden task; Runs from a user-writable folder",
      "Local|\\|COM handler " + localId + ": \"C:\\Program Files\\Sys\\sys.exe\" /automation|At logon|Vendor|Enabled|"
      "(System Process) Host",
      "Off|\\|C:\\Program Files\\Tool Co\\tool.exe|At logon|Vendor|Disabled|" + tool,
      "Orphan|\\|COM handler {00000000-0000-0000-0000-000000000001} (not registered)|On demand|Vendor|Enabled|"
      "(Unknown)",
      "Quoted|\\|\"C:\\Program Files\\Tool Co\\tool.exe\" /update now|Daily 09:00|Vendor|Enabled|" + tool,
      "Script|\\|wscript.exe C:\\x.vbs|At logon|Vendor|Enabled|(Unknown); Script host or PowerShell with an encoded command",
      "Two|\\|C:\\Program Files\\Sys\\sys.exe; C:\\Program Files\\Tool Co\\tool.exe -q|At logon; At start-up (disabled)|"
      "Vendor|Enabled|(System Process) Host",
      "Updater|\\|%LOCALAPPDATA%\\Updater\\spy.exe|At logon|Vendor|Enabled|"
      "(Spyware/Adware) Spy Thing; Runs from a user-writable folder",
      "Handler|\\Microsoft\\Windows\\Maintenance|COM handler " + classId +
          ": %SystemRoot%\\system32\\sys.dll|At start-up|Microsoft Corporation|Enabled|(System Process) Host Library",
      "Unquoted|\\Vendor|C:\\Program Files\\Sys\\sys.exe|At logon|Vendor|Enabled|(System Process) Host",
  }));
  const TTaskRow& updater = tasks.TaskList[static_cast<size_t>(RowOf("\\Updater"))];
  EXPECT_EQ(updater.File, "C:\\Users\\User\\AppData\\Local\\Updater\\spy.exe");
  EXPECT_EQ(updater.Marker, StartupMarker::Stop);
  EXPECT_EQ(tasks.TaskList[static_cast<size_t>(RowOf("\\Quoted"))].Marker, StartupMarker::Good);
  EXPECT_EQ(tasks.TaskList[static_cast<size_t>(RowOf("\\Encoded"))].File,
            "C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_TRUE(tasks.TaskList[static_cast<size_t>(RowOf("\\Microsoft\\Windows\\Maintenance\\Handler"))].WindowsTask);
  EXPECT_TRUE(app.prompter.boxes.empty());
}

// The signer column over the tasks' programs (a COM handler's server too):
// the texts of the verdicts, and the option hides a task whose program
// Microsoft signed, never one whose signature by that name fails.
TEST_F(ScheduledTasksTest, SignerColumnShowsTheProgramsVerdictAndHidesOnlyVerifiedMicrosoft) {
  const std::string classId = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  app.platform.registry.Administrator()
      .CreateKey(RegRoot::LocalMachine, "Software\\Classes\\CLSID\\" + classId + "\\InprocServer32")
      ->WriteString("", "%SystemRoot%\\system32\\sys.dll", RegType::ExpandString);
  app.signatures.SetSigned("C:\\WINDOWS\\system32\\sys.dll", "Microsoft Windows");
  app.signatures.Set("C:\\Program Files\\Sys\\sys.exe", {SignatureState::Invalid, "Microsoft Corporation", "bad"});
  app.signatures.SetSigned("C:\\Program Files\\Tool Co\\tool.exe", "Tool Co");
  auto& fake = app.tasks;
  fake.Add("\\Handler", Task(Com(classId), kLogon));
  fake.Add("\\Sys", Task(Exec("C:\\Program Files\\Sys\\sys.exe"), kLogon));
  fake.Add("\\Tool", Task(Exec("\"C:\\Program Files\\Tool Co\\tool.exe\""), kDaily));
  fake.Add("\\Ghost", Task(Exec("C:\\Gone\\ghost.exe"), kLogon));
  fake.Add("\\Script", Task(Exec("wscript.exe", "a.vbs"), kLogon));
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);
  tasks.Refresh1Click();
  EXPECT_EQ(app.signatures.Calls(), 0);
  column.VerifyAll(tasks.SignerFiles());
  std::vector<std::string> cells;
  for (const TTaskRow& row : tasks.TaskList) cells.push_back(row.Path + "|" + column.Cell(row.File));
  EXPECT_EQ(cells, (std::vector<std::string>{"\\Ghost|File missing", "\\Handler|Signed: Microsoft Windows",
                                             "\\Script|Not signed", "\\Sys|Signature invalid",
                                             "\\Tool|Signed: Tool Co"}));
  app.context.Options.SetChecked(Preference::HideMicrosoft, true);
  EXPECT_TRUE(tasks.HideSigned(column));
  std::vector<std::string> kept;
  for (const TTaskRow& row : tasks.TaskList) kept.push_back(row.Path);
  EXPECT_EQ(kept, (std::vector<std::string>{"\\Ghost", "\\Script", "\\Sys", "\\Tool"}));
}

TEST(TaskTriggerSummaryTest, SaysWhenEachTriggerStartsTheTask) {
  const struct {
    TaskTrigger trigger;
    const char* text;
  } cases[] = {
      {{TaskTriggerKind::Logon, "", 1, "", true, {}}, "At logon"},
      {{TaskTriggerKind::Boot, "", 1, "", false, {}}, "At start-up (disabled)"},
      {{TaskTriggerKind::Daily, "2024-01-01T09:30:00", 3, "", true, {}}, "Every 3 days 09:30"},
      {{TaskTriggerKind::Weekly, "2024-01-01T18:00:00", 1, "", true, {}}, "Weekly 18:00"},
      {{TaskTriggerKind::Weekly, "2024-01-01T18:00:00", 1, "", true, {"Monday", "Friday"}}, "Weekly Monday, Friday 18:00"},
      {{TaskTriggerKind::Monthly, "2024-01-01T18:00:00", 1, "", true, {}}, "Monthly 18:00"},
      {{TaskTriggerKind::Time, "2024-05-06T07:08:00", 1, "", true, {}}, "Once 2024-05-06 07:08"},
      {{TaskTriggerKind::Time, "2024-05-06T07:08:00", 1, "PT1H", true, {}}, "Every hour"},
      {{TaskTriggerKind::Time, "", 1, "PT1H30M", true, {}}, "Every 90 minutes"},
      {{TaskTriggerKind::Logon, "", 1, "P1D", true, {}}, "At logon, every day"},
      {{TaskTriggerKind::Idle, "", 1, "not a duration", true, {}}, "When idle"},
  };
  for (const auto& c : cases) EXPECT_EQ(TriggerSummary(c.trigger), c.text);
}

TEST(TaskCommandTest, TellsScriptHostsAndEncodedPowerShellFromOrdinaryRuns) {
  const struct {
    const char* file;
    const char* arguments;
    bool flagged;
  } cases[] = {
      {"C:\\WINDOWS\\system32\\WScript.exe", "C:\\a.vbs", true},
      {"C:\\WINDOWS\\system32\\mshta.exe", "javascript:close()", true},
      {"powershell.exe", "-e SQBFAFgA", true},
      {"C:\\x\\POWERSHELL.EXE", "-NoP -EncodedCommand SQBFAFgA", true},
      {"pwsh.exe", "/enc SQBFAFgA", true},
      {"powershell.exe", "-ec SQBFAFgA", true},
      {"powershell.exe", "-ExecutionPolicy Bypass -File C:\\a.ps1", false},
      {"powershell.exe", "-ep Bypass -Command Get-Date", false},
      {"C:\\x\\tool.exe", "-enc abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsScriptHostOrEncodedCommand(c.file, c.arguments), c.flagged) << c.file << " " << c.arguments;
}

TEST_F(ScheduledTasksTest, AStandardUserSwitchesItsOwnTaskAndIsToldWhyWindowsOwnStays) {
  app.tasks.Add("\\Mine", Task(Exec("C:\\Program Files\\Tool Co\\tool.exe"), kLogon), Owner::ThisUser);
  app.tasks.Add("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", Task(Exec("C:\\WINDOWS\\system32\\sys.exe"), kDaily));

  Select("\\Mine");
  tasks.DisableTask1Click();
  EXPECT_EQ(tasks.TaskList[static_cast<size_t>(RowOf("\\Mine"))].State, "Disabled");
  Select("\\Mine");
  tasks.EnableTask1Click();
  EXPECT_EQ(tasks.TaskList[static_cast<size_t>(RowOf("\\Mine"))].State, "Enabled");
  EXPECT_TRUE(app.prompter.boxes.empty());

  Select("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag");
  tasks.DisableTask1Click();
  EXPECT_EQ(tasks.TaskList[static_cast<size_t>(RowOf("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag"))].State,
            "Enabled");
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("was not disabled. Access is denied."), std::string::npos)
      << app.prompter.boxes[0].text;
  EXPECT_EQ(app.context.Elevation.Refusals(), 1);
}

TEST_F(ScheduledTasksAdminTest, DeletingWindowsOwnTaskAsksTwiceSavesItAndRestoreRegistersItAgain) {
  const std::string path = "\\Microsoft\\Windows\\Defrag\\ScheduledDefrag";
  const std::string xml = Task(Exec("C:\\WINDOWS\\system32\\sys.exe"), kDaily, "<Enabled>false</Enabled>");
  app.tasks.Add(path, xml);

  // "No" at the second question keeps it, and saves nothing.
  Select(path);
  app.prompter.Answer(PromptAnswer::Yes);
  app.prompter.Answer(PromptAnswer::No);
  tasks.DeleteTask1Click();
  EXPECT_TRUE(app.tasks.Exists(path));
  EXPECT_TRUE(app.context.Backups.List().empty());
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_NE(app.prompter.boxes[1].text.find("one of Windows' own tasks"), std::string::npos);

  Select(path);
  app.prompter.Answer(PromptAnswer::Yes);
  app.prompter.Answer(PromptAnswer::Yes);
  tasks.DeleteTask1Click();
  EXPECT_FALSE(app.tasks.Exists(path));
  EXPECT_EQ(RowOf(path), -1);
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::Task);
  EXPECT_EQ(backups[0].Path, path);
  EXPECT_EQ(BackupPlace(backups[0]), "scheduled task " + path);
  EXPECT_EQ(app.context.Backups.FileOf(backups[0].Id), app.context.Backups.Folder() + "\\" + backups[0].Id + ".xml");

  app.context.Backups.Restore(backups[0].Id);
  tasks.Refresh1Click();
  ASSERT_GE(RowOf(path), 0);
  const TTaskRow& back = tasks.TaskList[static_cast<size_t>(RowOf(path))];
  EXPECT_EQ(back.Xml, xml);
  EXPECT_EQ(back.State, "Disabled") << "a disabled task comes back disabled";
  // Restoring twice is harmless.
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(app.tasks.Count(), 1u);
}

TEST_F(ScheduledTasksTest, AStandardUserDeletesAndRestoresItsOwnTaskButNotTheMachines) {
  const std::string own = "\\Updater";
  app.tasks.Add(own, Task(Exec("%LOCALAPPDATA%\\Updater\\spy.exe"), kLogon), Owner::ThisUser);
  app.tasks.Add("\\Machine", Task(Exec("C:\\Program Files\\Sys\\sys.exe"), kLogon));

  Select(own);
  app.prompter.Answer(PromptAnswer::Yes);
  tasks.DeleteTask1Click();
  EXPECT_FALSE(app.tasks.Exists(own));
  EXPECT_TRUE(app.prompter.boxes.size() == 1u) << "asked once: not one of Windows' own";
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_TRUE(app.tasks.Exists(own));

  Select("\\Machine");
  app.prompter.Answer(PromptAnswer::Yes);
  tasks.DeleteTask1Click();
  EXPECT_TRUE(app.tasks.Exists("\\Machine"));
  EXPECT_GE(RowOf("\\Machine"), 0);
  EXPECT_EQ(app.context.Elevation.Refusals(), 1);
  EXPECT_NE(app.prompter.boxes.back().text.find("was not deleted. Access is denied."), std::string::npos);

  // A machine task deleted by an administrator is not the standard user's to put back.
  const std::string id =
      app.context.Backups.SaveTask("\\Machine", Task(Exec("C:\\x.exe"), kLogon), kScheduledTasksTitle, "Machine");
  app.tasks.Administrator().Delete("\\Machine");
  app.tasks.Administrator().Register("\\Microsoft\\Windows\\Kept", Task(Exec("C:\\x.exe"), kLogon));
  const std::string windows = app.context.Backups.SaveTask("\\Microsoft\\Windows\\Kept", Task(Exec("C:\\y.exe"), kLogon),
                                                           kScheduledTasksTitle, "Kept");
  try {
    app.context.Backups.Restore(windows);
    ADD_FAILURE() << "restored";
  } catch (const BackupError& error) {
    EXPECT_NE(std::string(error.what()).find("run as administrator"), std::string::npos) << error.what();
  }
  app.context.Backups.Restore(id);  // the standard user's own now
  EXPECT_TRUE(app.tasks.Exists("\\Machine"));
}

TEST_F(ScheduledTasksTest, ADefinitionThatCannotBeSavedIsNotDeletedAndAnUnreachableSchedulerIsTold) {
  app.tasks.Add("\\Broken", "<Task><Actions>", Owner::ThisUser);
  Select("\\Broken");
  app.prompter.Answer(PromptAnswer::Yes);
  tasks.DeleteTask1Click();
  EXPECT_TRUE(app.tasks.Exists("\\Broken"));
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text,
            "Can not back up the scheduled task \\Broken: its definition can not be read. The task was not deleted.");

  app.tasks.SetUnavailable(true);
  tasks.Refresh1Click();
  EXPECT_TRUE(tasks.TaskList.empty());
  EXPECT_EQ(app.prompter.boxes.back().text,
            "The scheduled tasks can not be listed: The Task Scheduler service is not running.");
}

}  // namespace
}  // namespace tw
