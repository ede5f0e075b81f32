#include "systools/ScheduledTasks.h"

#include <algorithm>

#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"

namespace tw {

namespace {

constexpr char kComHandlerPrefix[] = "COM handler ";
constexpr char kUnreadableCommand[] = "(the definition can not be read)";

std::string EveryText(long long minutes) {
  if (minutes % (24 * 60) == 0) {
    const long long days = minutes / (24 * 60);
    return days == 1 ? "every day" : "every " + std::to_string(days) + " days";
  }
  if (minutes % 60 == 0) {
    const long long hours = minutes / 60;
    return hours == 1 ? "every hour" : "every " + std::to_string(hours) + " hours";
  }
  return minutes == 1 ? "every minute" : "every " + std::to_string(minutes) + " minutes";
}

// "2024-01-31T09:00:00" -> "09:00"; the date part -> "2024-01-31".
std::string ClockOf(const std::string& start) { return start.size() >= 16 ? start.substr(11, 5) : std::string(); }
std::string DateOf(const std::string& start) { return start.size() >= 10 ? start.substr(0, 10) : std::string(); }

std::string WithClock(std::string text, const std::string& start) {
  const std::string clock = ClockOf(start);
  return clock.empty() ? text : text + " " + clock;
}

std::string StateText(const RegisteredTask& task, bool readable) {
  if (!readable) return "Unknown";
  if (!task.enabled) return "Disabled";
  return task.state == TaskState::Running ? "Running" : "Enabled";
}

}  // namespace

std::string TriggerSummary(const TaskTrigger& trigger) {
  const long long every = DurationMinutes(trigger.interval);
  std::string text;
  switch (trigger.kind) {
    case TaskTriggerKind::Logon: text = "At logon"; break;
    case TaskTriggerKind::Boot: text = "At start-up"; break;
    case TaskTriggerKind::Idle: text = "When idle"; break;
    case TaskTriggerKind::Event: text = "On an event"; break;
    case TaskTriggerKind::Registration: text = "When registered"; break;
    case TaskTriggerKind::SessionChange: text = "On a session change"; break;
    case TaskTriggerKind::Daily:
      text = WithClock(trigger.daysInterval > 1 ? "Every " + std::to_string(trigger.daysInterval) + " days" : "Daily",
                       trigger.start);
      break;
    case TaskTriggerKind::Weekly:
      text = "Weekly";
      for (size_t i = 0; i < trigger.daysOfWeek.size(); ++i) text += (i ? ", " : " ") + trigger.daysOfWeek[i];
      text = WithClock(text, trigger.start);
      break;
    case TaskTriggerKind::Monthly: text = WithClock("Monthly", trigger.start); break;
    case TaskTriggerKind::Time:
      if (every > 0) {
        // A one-time start repeated is how "every N minutes" is scheduled.
        text = EveryText(every);
        text[0] = 'E';
      } else {
        text = "Once";
        if (!DateOf(trigger.start).empty()) text += " " + DateOf(trigger.start);
        text = WithClock(text, trigger.start);
      }
      break;
    case TaskTriggerKind::Other: text = "Other trigger"; break;
  }
  if (every > 0 && trigger.kind != TaskTriggerKind::Time) text += ", " + EveryText(every);
  if (!trigger.enabled) text += " (disabled)";
  return text;
}

bool RunsScriptHostOrEncodedCommand(const std::string& file, const std::string& arguments) {
  const std::string name = AsciiLower(FileNameOf(file));
  if (name == "wscript.exe" || name == "cscript.exe" || name == "mshta.exe" || name == "wscript" ||
      name == "cscript" || name == "mshta")
    return true;
  if (name != "powershell.exe" && name != "pwsh.exe" && name != "powershell" && name != "pwsh") return false;
  // PowerShell takes any prefix of a parameter's name: -e, -en, -enc ... of
  // -EncodedCommand, and its alias -ec.
  const std::string words = AsciiLower(arguments);
  size_t at = 0;
  while (at < words.size()) {
    while (at < words.size() && (words[at] == ' ' || words[at] == '\t')) ++at;
    size_t end = at;
    while (end < words.size() && words[end] != ' ' && words[end] != '\t') ++end;
    const std::string word = words.substr(at, end - at);
    at = end;
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) continue;
    const std::string parameter = word.substr(1);
    if (parameter == "ec" || std::string("encodedcommand").rfind(parameter, 0) == 0) return true;
  }
  return false;
}

bool TScheduledTasks::WritableFolder(const std::string& folder) {
  const std::string key = AsciiLower(folder);
  const auto known = writable_.find(key);
  if (known != writable_.end()) return known->second;
  return writable_[key] = context_.platform.files.WritableByStandardUsers(folder);
}

void TScheduledTasks::Refresh1Click() {
  TaskList.clear();
  Selected = -1;
  // Many tasks run programs of one folder; its rights are read once a refresh.
  writable_.clear();
  std::vector<RegisteredTask> tasks;
  try {
    tasks = context_.tasks.List();
  } catch (const TaskError& error) {
    context_.prompter.Message(std::string("The scheduled tasks can not be listed: ") + error.what(),
                              kScheduledTasksTitle, PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  TaskList.reserve(tasks.size());
  for (const RegisteredTask& task : tasks) TaskList.push_back(RowOf(task));
}

TTaskRow TScheduledTasks::RowOf(const RegisteredTask& task) {
  const TaskDefinition definition = ReadTaskDefinition(task.xml);
  TTaskRow row;
  row.Name = task.name.empty() ? TaskNameOf(task.path) : task.name;
  row.Folder = TaskFolderOf(task.path);
  row.Path = task.path;
  row.Xml = task.xml;
  row.Enabled = task.enabled;
  row.WindowsTask = IsWindowsTaskPath(task.path);
  row.State = StateText(task, definition.readable);
  if (!definition.readable) {
    row.Command = kUnreadableCommand;
    row.Analysis = std::string("(Unknown); ") + kDamagedDefinitionWarning;
    row.Marker = StartupMarker::Stop;
    return row;
  }
  row.Author = definition.author;
  for (const TaskAction& action : definition.actions) {
    std::string text;
    switch (action.kind) {
      case TaskActionKind::Exec:
        text = action.path;
        if (!action.arguments.empty()) text += " " + action.arguments;
        break;
      case TaskActionKind::ComHandler: {
        const std::string server = programs_.ComServer(action.classId);
        text = kComHandlerPrefix + action.classId + (server.empty() ? " (not registered)" : ": " + server);
        break;
      }
      case TaskActionKind::Email: text = "(sends an e-mail)"; break;
      case TaskActionKind::Message: text = "(shows a message)"; break;
      case TaskActionKind::Other: text = "(an action of another kind)"; break;
    }
    if (!row.Command.empty()) row.Command += "; ";
    row.Command += text;
  }
  for (const TaskTrigger& trigger : definition.triggers) {
    if (!row.Triggers.empty()) row.Triggers += "; ";
    row.Triggers += TriggerSummary(trigger);
  }
  if (definition.triggers.empty()) row.Triggers = "On demand";
  Analyse(row, definition);
  return row;
}

std::vector<std::string> TScheduledTasks::SignerFiles() const {
  return FilesOfRows(TaskList, [](const TTaskRow& row) { return row.File; });
}

void TScheduledTasks::ColumnClick(int column, const TSignerColumn& signers) {
  constexpr int kSignerColumn = 7;
  const TListSortOrder order = ListColumnClick(context_.SortState, column);
  if (column == kSignerColumn)
    SortRowsBySigner(TaskList, Selected, signers, SystemCollation(), order.Descending,
                     [](const TTaskRow& row) { return row.File; });
}

bool TScheduledTasks::HideSigned(const TSignerColumn& signers) {
  return EraseHiddenRows(TaskList, Selected, signers, [](const TTaskRow& row) { return row.File; });
}

void TScheduledTasks::Analyse(TTaskRow& row, const TaskDefinition& definition) {
  const TTaskProgram program = programs_.FirstProgram(definition);
  std::vector<std::string> warnings;
  if (!program.File.empty()) {
    row.File = program.File;
    row.Analysis = AnalyseStartupCommand(row.File, context_.platform.system.WindowsDir(), context_.Signatures.ProcessDb);
    if (!context_.platform.files.FileExists(row.File)) warnings.push_back(kMissingFileWarning);
  } else {
    row.Analysis = "(Unknown)";
  }
  if (definition.hidden) warnings.push_back(kHiddenTaskWarning);
  if (!row.File.empty()) {
    // The folder without its closing backslash, a drive's root with it.
    std::string folder = FolderOf(row.File);
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    if (!folder.empty() && WritableFolder(folder)) warnings.push_back(kWritableFolderWarning);
    if (RunsScriptHostOrEncodedCommand(row.File, program.Arguments)) warnings.push_back(kEncodedCommandWarning);
  }
  row.Marker = MarkerOf(row.Analysis);
  for (const std::string& warning : warnings) row.Analysis += "; " + warning;
  // Every warning is a reason to look closer, whatever the file's name says.
  if (!warnings.empty()) row.Marker = StartupMarker::Stop;
}

const TTaskRow* TScheduledTasks::SelectedRow() const {
  if (Selected < 0 || static_cast<size_t>(Selected) >= TaskList.size()) return nullptr;
  return &TaskList[static_cast<size_t>(Selected)];
}

void TScheduledTasks::TellFailure(const TaskError& error, const std::string& text) {
  const std::string message = text + " " + error.what();
  if (error.Fault() == TaskFault::Refused)
    context_.Elevation.TellRefused(message, kScheduledTasksTitle);
  else
    context_.prompter.Message(message, kScheduledTasksTitle, PromptIcon::Warning, PromptButtons::Ok);
}

void TScheduledTasks::SetEnabled(bool enabled) {
  const TTaskRow* row = SelectedRow();
  if (!row) return;
  const std::string path = row->Path;
  try {
    context_.tasks.SetEnabled(path, enabled);
  } catch (const TaskError& error) {
    TellFailure(error, "The task " + ShownName(path) + " was not " + (enabled ? "enabled." : "disabled."));
  }
  Refresh1Click();
}

void TScheduledTasks::DeleteTask1Click() {
  const TTaskRow* row = SelectedRow();
  if (!row) return;
  const TTaskRow task = *row;
  const std::string shown = ShownName(task.Path);
  if (context_.prompter.Message("Are you sure to delete the scheduled task " + shown + "?", kScheduledTasksTitle,
                                PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  if (task.WindowsTask &&
      context_.prompter.Message(shown + " is one of Windows' own tasks. Windows, or a part of it, may stop working "
                                        "as it should without it. Delete it all the same?",
                                kScheduledTasksTitle, PromptIcon::Warning, PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  try {
    DeleteSavedTask(context_.Backups, context_.tasks, task.Path, task.Xml, kScheduledTasksTitle,
                    "Scheduled Task: " + task.Name);
  } catch (const BackupError& error) {
    context_.prompter.Message(std::string(error.what()) + " The task was not deleted.", kScheduledTasksTitle,
                              PromptIcon::Warning, PromptButtons::Ok);
    return;
  } catch (const TaskError& error) {
    TellFailure(error, "The task " + shown + " was not deleted.");
  }
  Refresh1Click();
}

}  // namespace tw
