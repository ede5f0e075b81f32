#include "console/ConsoleCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "common/Text.h"
#include "console/CommandLine.h"
#include "console/ConsoleOutput.h"
#include "immunizer/FirefoxPermissions.h"
#include "immunizer/Immunizer.h"
#include "pagekit/DataRemoval.h"
#include "pagekit/EventEntries.h"
#include "scanner/QuarantineManager.h"
#include "scanner/ScanDriver.h"
#include "scanner/ScanInputs.h"
#include "scanner/ScanResults.h"
#include "systools/ScheduledTasks.h"

namespace tw {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

constexpr char kProgram[] = "TidewallCmd";

// What --quiet prints: nothing.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The scan page as the console shows it: the one-line counter, at most ten
// times a second, and no window to pump.
class ConsoleScanView final : public ScanView {
 public:
  explicit ConsoleScanView(const std::function<void(const std::string&)>& progress) : progress_(progress) {}
  ~ConsoleScanView() override { Clear(); }

  // The driver's page, once the driver is made.
  void Watch(const TScanPageModel& page) { page_ = &page; }

  void Refresh() override {
    if (!progress_ || !page_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    progress_(ProgressLine(*page_));
  }
  void ProcessMessages() override {}
  // The page pauses between windows so the user can follow the list; there
  // is nothing to follow here.
  void Wait(int) override {}
  void Clear() {
    if (shown_ && progress_) progress_("");
    shown_ = false;
  }

 private:
  const TScanPageModel* page_ = nullptr;
  const std::function<void(const std::string&)>& progress_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
};

// The frame around the scan: no navigation, no alarm; the completion is
// noted so the command knows the scan ended.
class ConsoleScanFrame final : public ScanFrame {
 public:
  explicit ConsoleScanFrame(const TIgnoreList& ignoreList) : ignoreList_(ignoreList) {}
  void SetNavigationEnabled(bool) override {}
  bool AlarmEnabled() override { return false; }
  void PlayAlarm() override {}
  void ShowResultsPage() override { completed = true; }
  bool IsIgnored(const std::string& path) override { return ignoreList_.IsIgnored(path); }

  bool completed = false;

 private:
  const TIgnoreList& ignoreList_;
};

class Command {
 public:
  Command(const TCommandLine& line, TConsole& console) : line_(line), c_(console), context_(console.context) {}

  // A command asked for JSON that fails before its document prints the
  // error document instead, so a script reading standard output always
  // gets one.
  int Run() {
    int status = kExitError;
    try {
      status = Dispatch();
    } catch (const std::exception& e) {
      Error(e.what());
    }
    if (status == kExitError && line_.Format == ConsoleFormat::Json && !documented_)
      c_.out << ErrorJson(Info(), JsonCommand(), errors_);
    return status;
  }

 private:
  int Dispatch() {
    context_.Events.Enabled = !line_.NoEventLog;
    // Information the logic tells is kept, never printed, under --quiet.
    c_.prompter.KeepInformation = line_.Quiet;
    switch (line_.Command) {
      case ConsoleCommand::Help:
        Out() << UsageText(c_.pages.ListNames(), DataFolderText(c_.context.DataFolder));
        return kExitClean;
      case ConsoleCommand::Version:
        Out() << "TidewallCmd " << kProgramVersion << "\n";
        return kExitClean;
      case ConsoleCommand::EventLogRegister:
      case ConsoleCommand::EventLogUnregister:
        return EventSource();
      case ConsoleCommand::Scan:
        return Scan();
      case ConsoleCommand::List:
        return List();
      case ConsoleCommand::QuarantineRestore:
      case ConsoleCommand::QuarantineDelete:
        return Quarantine();
      case ConsoleCommand::BackupsList:
        return BackupsList();
      case ConsoleCommand::BackupsRestore:
        return BackupsRestore();
      case ConsoleCommand::Immunize:
        return Immunize();
      case ConsoleCommand::ScheduleAdd:
        return ScheduleAdd();
      case ConsoleCommand::ScheduleList:
        return ScheduleList();
      case ConsoleCommand::ScheduleRemove:
        return ScheduleRemove();
      case ConsoleCommand::DataRemove:
        return DataRemove();
    }
    return kExitError;
  }

  const char* JsonCommand() const {
    if (line_.Command == ConsoleCommand::Scan) return "scan";
    if (line_.Command == ConsoleCommand::ScheduleList) return "schedule list";
    return line_.Command == ConsoleCommand::List ? "list" : "backups list";
  }
  // The JSON document, written once.
  std::string Documented(std::string document) {
    documented_ = true;
    return document;
  }

  void Error(const std::string& message) {
    c_.err << "TidewallCmd: " << message << "\n";
    errors_.push_back(message);
  }
  // Warnings are not errors: --quiet leaves them out.
  void Warn(const std::string& message) {
    if (!line_.Quiet) Error("warning: " + message);
  }
  std::ostream& Out() { return line_.Quiet ? quiet_ : c_.out; }

  // The entry of what was done; a log that refuses it is a warning, never
  // the command's failure.
  void Log(const TEventEntry& entry) {
    if (!context_.Events.Write(entry)) Warn("the event log: " + context_.Events.LastError());
  }

  // The window's start-up steps that read: the settings, the signature
  // tables, the ignore list. (The window also writes its settings back at
  // start; the console changes nothing it was not asked to.) Without the
  // tables a scan cannot run; the lists and the quarantine still work.
  // Returns why the command cannot go on ("" when it can). A command that
  // leaves an event log entry first registers the source at an elevated
  // run where it is missing.
  std::string Start(bool needSignatures, bool logs = true) {
    if (logs) context_.Events.RegisterAtElevatedRun(context_.Elevation.Elevated());
    try {
      context_.LoadSettings();
    } catch (const std::exception& e) {
      Warn(std::string(kSettingsFileName) + ": " + e.what());
    }
    try {
      c_.loadSignatures(context_);
    } catch (const std::exception& e) {
      const std::string message = std::string(kArchiveFileName) + ": " + e.what();
      if (needSignatures) {
        Error(message);
        return message;
      }
      Warn(message);
    }
    try {
      context_.LoadIgnoreList();
    } catch (const std::exception& e) {
      Warn(std::string("the ignore list: ") + e.what());
    }
    return {};
  }

  TOutputInfo Info() const {
    return {kProgramVersion, context_.DatabaseDateText(), context_.DefinitionCountText()};
  }

  // The drive Windows lives on, as "C:\".
  std::string SystemDrive() {
    const std::string windows = context_.platform.system.WindowsDir();
    if (windows.size() >= 2 && windows[1] == ':') return windows.substr(0, 2) + "\\";
    return "C:\\";
  }

  int Scan() {
    TScanFacts facts{kProgram, ScanTypeName(line_.ScanType), {}, {}, {}, {}};
    if (line_.ScanType == ConsoleScanType::Full) facts.Folder = SystemDrive();
    if (line_.ScanType == ConsoleScanType::Custom) {
      facts.Folder = c_.fullPath(line_.Folder);
      const auto attributes = context_.platform.files.Attributes(facts.Folder);
      if (!attributes || !(*attributes & FileAttr::Directory)) {
        Error("the folder " + Quoted(line_.Folder) + " does not exist: give a folder to scan.");
        context_.Events.RegisterAtElevatedRun(context_.Elevation.Elevated());
        facts.Failure = "The folder " + Quoted(line_.Folder) + " does not exist.";
        Log(ScanEvent(facts));
        return kExitError;
      }
    }
    facts.Failure = Start(true);
    if (!facts.Failure.empty()) {
      Log(ScanEvent(facts));
      return kExitError;
    }

    try {
      RunScan(facts.Folder);
    } catch (const std::exception& e) {
      facts.Failure = e.what();
      Log(ScanEvent(facts));
      throw;
    }
    TScanOutput output;
    output.ScanType = facts.Type;
    output.Folder = facts.Folder;
    output.Findings = facts.Findings = context_.ScanList.Rows;
    const bool json = line_.Format == ConsoleFormat::Json;
    if (!json)
      for (const TFindingRow& row : output.Findings) Out() << FindingLine(row);

    bool failed = false;
    if (!line_.ReportFile.empty()) {
      output.ReportFile = facts.Report = line_.ReportFile;
      failed = !WriteReport();
      if (failed)
        facts.Failure = "The report could not be written to " + Quoted(line_.ReportFile) + "; nothing was removed.";
    }
    Log(ScanEvent(facts));
    // Nothing is removed that the report asked for could not record.
    if (line_.Remove && !failed) {
      output.RemoveAsked = true;
      failed = !RemoveFindings();
      output.Remaining = context_.ScanList.Rows;
      output.Messages = c_.prompter.Kept();
      if (!output.Findings.empty())
        Log(RemovalEvent(kProgram, output.Findings, output.Remaining, c_.prompter.Warnings()));
    }
    if (json) Out() << Documented(ScanJson(Info(), output));
    if (failed) return kExitError;
    return output.Findings.empty() ? kExitClean : kExitFindings;
  }

  // The scan page's handlers, in the order a user clicks them.
  void RunScan(const std::string& folder) {
    ConsoleScanFrame frame(context_.IgnoreList);
    c_.prompter.Folder = folder;
    // The view outlives the driver, whose end may still refresh it.
    ConsoleScanView view(line_.Quiet ? noProgress_ : c_.progress);
    TScanDriver driver(ScanContextOf(context_, view, frame, c_.handOver));
    view.Watch(driver.Page());
    switch (line_.ScanType) {
      case ConsoleScanType::Quick: driver.RB3Click(); break;
      case ConsoleScanType::Full: driver.RB1Click(); break;
      case ConsoleScanType::Custom:
        driver.RB2Click();
        driver.SetStageChecked(kFileStage, true);
        break;
    }
    c_.prompter.Folder.reset();
    driver.Button5Click();
    // The file scanner's worker hands each batch to this thread.
    driver.WaitForFileScan();
    view.Clear();
    if (!frame.completed) throw std::runtime_error("the scan did not complete.");
  }

  bool WriteReport() {
    TScanReportHeader header = context_.ReportHeader;
    header.GeneratedOn = c_.now ? c_.now() : std::string();
    try {
      context_.platform.files.WriteLines(c_.fullPath(line_.ReportFile), BuildScanReport(context_.ScanList, header));
      return true;
    } catch (const std::exception&) {
      Error("can not write the report to " + Quoted(line_.ReportFile) +
            ": give a file in a folder you may write to; nothing was removed.");
      return false;
    }
  }

  // "Select All", then "Remove Now" with the confirmation answered yes.
  // Files always go into the quarantine, whatever the removal setting says:
  // nothing a script removes is gone for good.
  bool RemoveFindings() {
    if (context_.ScanList.Rows.empty()) return true;
    TScanResults results(ScanResultsContextOf(context_, c_.now));
    c_.prompter.Reset();
    c_.prompter.KeepInformation = line_.Format == ConsoleFormat::Json || line_.Quiet;
    c_.prompter.QuestionAnswer = PromptAnswer::Yes;
    results.SelectAll3Click();
    results.RemoveNow1Click(context_.Options.Checked(Preference::ReConfirm), kFileRemovalQuarantine);
    c_.prompter.QuestionAnswer = PromptAnswer::No;
    return !c_.prompter.WarningShown() && context_.ScanList.Rows.empty();
  }

  int List() {
    const std::vector<std::string> names = c_.pages.ListNames();
    if (std::find(names.begin(), names.end(), line_.Page) == names.end()) {
      std::string known;
      for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
      Error("there is no page " + Quoted(line_.Page) + " to list: choose one of " + known + ".");
      return kExitError;
    }
    Start(false, false);
    // The window's option is the user's view of the window; a listing hides
    // only when its own command line asks, so scripts read the same rows
    // whoever set what there. The option is never written back from here.
    context_.Options.SetChecked(Preference::HideMicrosoft, line_.HideMicrosoft);
    const std::optional<TPageText> text = c_.pages.ListPage(line_.Page);
    if (!text) return kExitError;
    switch (line_.Format) {
      case ConsoleFormat::Text: Out() << PageTextLines(*text); break;
      case ConsoleFormat::Csv: Out() << PageTextCsv(*text); break;
      case ConsoleFormat::Json: Out() << Documented(PageJson(Info(), line_.Page, *text)); break;
    }
    return kExitClean;
  }

  // The Quarantine Manager with the one row of that name checked, then
  // "Restore File" or "Delete File".
  int Quarantine() {
    Start(false);
    TQuarantineFacts facts{kProgram, line_.Command == ConsoleCommand::QuarantineRestore, line_.Name, {}, {}};
    Platform& platform = context_.platform;
    TQuarantineManager manager(context_.Quarantine, platform.files, platform.shell, context_.Signatures.ProcessDb,
                               c_.prompter);
    manager.RzGroup6Items1Click();
    const auto row = std::find_if(manager.QuaList.begin(), manager.QuaList.end(),
                                  [&](const TQuaRow& r) { return AsciiEqualsNoCase(r.FileName, line_.Name); });
    if (row == manager.QuaList.end()) {
      Error("no file named " + Quoted(line_.Name) +
            " is in the quarantine: see the FileName column of TidewallCmd list quarantine.");
      facts.Failure = {"No file of that name is in the quarantine."};
      Log(QuarantineEvent(facts));
      return kExitError;
    }
    row->Checked = true;
    const TQuarantineEntry entry{row->FileName, row->OriginalPath};
    const size_t before = manager.QuaList.size();
    c_.prompter.Reset();
    const bool restore = line_.Command == ConsoleCommand::QuarantineRestore;
    if (restore)
      manager.RestoreFile1Click();
    else
      manager.DeleteFile3Click();
    facts.Name = entry.StoredName;
    facts.Destination = OriginalFullPath(entry);
    if (manager.QuaList.size() == before || c_.prompter.WarningShown()) {
      facts.Failure = c_.prompter.Warnings();
      if (facts.Failure.empty()) facts.Failure = {"The Quarantine Manager left it in the quarantine."};
      Log(QuarantineEvent(facts));
      return kExitError;
    }
    Log(QuarantineEvent(facts));
    if (restore)
      Out() << "Restored " << Quoted(entry.StoredName) << " to " << facts.Destination << ".\n";
    else
      Out() << "Deleted " << Quoted(entry.StoredName) << " from the quarantine.\n";
    return kExitClean;
  }

  // The index of Bak\, a row per fix, oldest first.
  int BackupsList() {
    Start(false, false);
    TPageText text{{"ID", "When", "Page", "What", "Where"}, {}};
    for (const TBackupEntry& entry : context_.Backups.List())
      text.Rows.push_back({entry.Id, entry.When, entry.Page, entry.What, BackupPlace(entry)});
    switch (line_.Format) {
      case ConsoleFormat::Text: Out() << PageTextLines(text); break;
      case ConsoleFormat::Csv: Out() << PageTextCsv(text); break;
      case ConsoleFormat::Json: Out() << Documented(BackupsJson(Info(), text)); break;
    }
    return kExitClean;
  }

  int BackupsRestore() {
    Start(false);
    TBackupRestoreFacts facts{kProgram, line_.BackupId, {}, {}, {}};
    const auto entries = context_.Backups.List();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const TBackupEntry& e) { return e.Id == line_.BackupId; });
    if (entry == entries.end()) {
      Error("there is no backup " + Quoted(line_.BackupId) + ": see the ID column of TidewallCmd backups list.");
      facts.Failure = "No backup of that id is in the list.";
      Log(BackupRestoreEvent(facts));
      return kExitError;
    }
    facts.Where = BackupPlace(*entry);
    facts.SavedBy = entry->Page + ", " + entry->What;
    try {
      context_.Backups.Restore(entry->Id);
    } catch (const BackupError& e) {
      facts.Failure = e.what();
      Log(BackupRestoreEvent(facts));
      // A restore in part lists each refusal on a line of its own; the
      // console's error stays one line.
      std::string message = e.what();
      std::replace(message.begin(), message.end(), '\n', ' ');
      Error(message);
      return kExitError;
    }
    Log(BackupRestoreEvent(facts));
    Out() << "Restored backup " << entry->Id << " of " << facts.Where << ".\n";
    return kExitClean;
  }

  // The immunizer page's "Enable All Protection", or "Deselect All" and
  // "Apply Settings", on one category; its messages are printed.
  int Immunize() {
    TImmunizeFacts facts{kProgram, line_.Category, line_.ImmunizeNone, 0, {}, {}, {}, {}, {}};
    facts.Failure = Start(true);
    if (!facts.Failure.empty()) {
      Log(ImmunizeEvent(facts));
      return kExitError;
    }
    const ImmunizerCategory category = line_.Category == "spyware"    ? ImmunizerCategory::Spyware
                                       : line_.Category == "websites" ? ImmunizerCategory::Website
                                       : line_.Category == "cookies"  ? ImmunizerCategory::Cookie
                                                                      : ImmunizerCategory::Firefox;
    if (category == ImmunizerCategory::Firefox && !FindFirefoxProfile(context_.platform).Installed) {
      Error("Firefox has no profile for this user (no profiles.ini with a Profile0 path): nothing to protect.");
      facts.Failure = "Firefox has no profile for this user.";
      Log(ImmunizeEvent(facts));
      return kExitError;
    }
    TImmunizer immunizer(context_.platform, context_.Backups, context_.DataPath(), context_.Signatures, c_.prompter,
                         &context_.Elevation);
    c_.prompter.Reset();
    if (!immunizer.Load(category)) {
      const auto& warnings = c_.prompter.Warnings();
      facts.Failure = warnings.empty() ? std::string("its list could not be read.") : warnings.front();
      Log(ImmunizeEvent(facts));
      return kExitError;
    }
    immunizer.SelectCategory(category);
    if (line_.ImmunizeNone) immunizer.DeselectAll();
    // What the entry lists as changed: the lines whose protection the
    // Apply's reload shows otherwise than before.
    std::map<std::string, bool> protectedBefore;
    for (const TImmunizerLine& line : immunizer.List(category).Lines)
      protectedBefore[line.Entry.Key] = line.State == ImmunityState::On;
    const TApplyOutcome outcome = line_.ImmunizeNone ? immunizer.ApplySettings() : immunizer.EnableAllProtection();
    for (const TImmunizerLine& line : immunizer.List(category).Lines) {
      const bool now = line.State == ImmunityState::On;
      if (now == protectedBefore[line.Entry.Key]) continue;
      const TImmunizerEntry& entry = line.Entry;
      facts.Changed.push_back((now ? "Protected: " : "Taken back: ") +
                              (entry.Name == entry.Key ? entry.Key : entry.Name + ", " + entry.Key));
    }
    facts.Written = outcome.Written;
    facts.Refused = outcome.Refused;
    facts.Reason = outcome.Reason;
    facts.RecordError = outcome.RecordError;
    Log(ImmunizeEvent(facts));
    return outcome.Refused.empty() ? kExitClean : kExitError;
  }

  // Registers the event source for this program file, or removes it.
  int EventSource() {
    const bool add = line_.Command == ConsoleCommand::EventLogRegister;
    const RegStatus status = add ? context_.Events.Register() : context_.Events.Unregister();
    const std::string source = Quoted(kEventSource);
    if (status == RegStatus::Ok) {
      if (add)
        Out() << "Registered the event source " << source << " of the Application log with the messages of "
              << context_.platform.system.ExePath() << ".\n";
      else
        Out() << "Removed the event source " << source << " of the Application log.\n";
      return kExitClean;
    }
    if (!add && status == RegStatus::Missing) {
      Out() << "The event source " << source << " was not registered.\n";
      return kExitClean;
    }
    Error(RegistryChangeFailure(FullKeyName(RegRoot::LocalMachine, kEventSourceKey), status));
    if (status == RegStatus::Refused) Error(kConsoleElevationHint);
    return kExitError;
  }

  // A change the Task Scheduler refused: why, and for lack of rights what
  // to do.
  void TaskRefusal(const TaskError& error) {
    Error(error.what());
    if (error.Fault() == TaskFault::Refused) Error(kConsoleElevationHint);
  }

  // Registers the task that runs the scan asked for, replacing the task of
  // the same schedule.
  int ScheduleAdd() {
    TScheduledScan added;
    try {
      added = AddScanSchedule(context_, line_.Schedule, c_.today());
    } catch (const TaskError& e) {
      TaskRefusal(e);
      return kExitError;
    }
    Out() << "Scheduled " << Quoted(added.Name) << ": " << Quoted(added.Program) << " " << added.Arguments << "\n";
    return kExitClean;
  }

  int ScheduleList() {
    TPageText text{{"Name", "Triggers", "Command"}, {}};
    for (const RegisteredTask& task : ListScanSchedules(context_.tasks)) {
      const TaskDefinition definition = ReadTaskDefinition(task.xml);
      std::string triggers, command;
      for (const TaskTrigger& trigger : definition.triggers)
        triggers += (triggers.empty() ? "" : "; ") + TriggerSummary(trigger);
      for (const TaskAction& action : definition.actions) {
        if (action.kind != TaskActionKind::Exec) continue;
        command += (command.empty() ? "" : "; ") + action.path;
        if (!action.arguments.empty()) command += " " + action.arguments;
      }
      text.Rows.push_back({task.name, triggers, command});
    }
    switch (line_.Format) {
      case ConsoleFormat::Text: Out() << PageTextLines(text); break;
      case ConsoleFormat::Csv: Out() << PageTextCsv(text); break;
      case ConsoleFormat::Json: Out() << Documented(ScheduleJson(Info(), text)); break;
    }
    return kExitClean;
  }

  // One schedule by its name, or with --all every task of the schedules'
  // folder (an uninstall's).
  int ScheduleRemove() {
    std::vector<RegisteredTask> doomed;
    if (line_.All) {
      doomed = ListScanSchedules(context_.tasks);
    } else if (auto task = FindScanSchedule(context_.tasks, line_.Name)) {
      doomed.push_back(std::move(*task));
    } else {
      Error("there is no schedule " + Quoted(line_.Name) + ": see the Name column of TidewallCmd schedule list.");
      return kExitError;
    }
    int status = kExitClean;
    for (const RegisteredTask& task : doomed) {
      try {
        context_.tasks.Delete(task.path);
        Out() << "Removed the schedule " << Quoted(task.name) << ".\n";
      } catch (const TaskError& e) {
        TaskRefusal(e);
        status = kExitError;
      }
    }
    if (line_.All && doomed.empty()) Out() << "There were no schedules.\n";
    return status;
  }

  // Deletes what the program made in its data folders; a data folder of
  // its own goes too when nothing else is left in it.
  int DataRemove() {
    int status = kExitClean;
    bool any = false;
    std::vector<std::string> passedOver;
    const std::vector<std::string> folders = ReachableDataFolders(context_, line_.All, passedOver);
    for (const std::string& why : passedOver) {
      Error(why);
      status = kExitError;
    }
    for (const std::string& folder : folders) {
      const bool own = !AsciiEqualsNoCase(folder, context_.AppPath);
      const TDataRemoval removal = RemoveDataFolder(context_.platform.files, folder, own);
      for (const std::string& path : removal.Removed) {
        Out() << "Removed " << Quoted(path) << ".\n";
        any = true;
      }
      for (const std::string& why : removal.Kept) {
        Error(why);
        status = kExitError;
      }
    }
    if (!any && status == kExitClean) Out() << "There was no data of Tidewall's to remove.\n";
    return status;
  }

  const TCommandLine& line_;
  TConsole& c_;
  TAppContext& context_;
  NullBuffer nothing_;
  std::ostream quiet_{&nothing_};
  const std::function<void(const std::string&)> noProgress_;
  std::vector<std::string> errors_;
  bool documented_ = false;
};

}  // namespace

int RunTidewallCmd(const std::vector<std::string>& args, TConsole& console) {
  TCommandLine line;
  try {
    line = ParseCommandLine(args);
  } catch (const EUsage& usage) {
    console.err << "TidewallCmd: " << usage.what() << "\n";
    if (usage.ShowUsage) console.err << "\n" << UsageText(console.pages.ListNames(), DataFolderText(console.context.DataFolder));
    return kExitError;
  }
  try {
    return Command(line, console).Run();
  } catch (const std::exception& e) {
    console.err << "TidewallCmd: " << e.what() << "\n";
    return kExitError;
  }
}

}  // namespace tw
