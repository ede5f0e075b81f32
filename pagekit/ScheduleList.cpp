#include "pagekit/ScheduleList.h"

#include "pagekit/AppContext.h"

namespace tw {

void TScheduleList::Refresh() {
  rows_.clear();
  std::vector<RegisteredTask> tasks;
  try {
    tasks = ListScanSchedules(context_.tasks);
  } catch (const TaskError& error) {
    TellTaskError("The scheduled scans could not be read.", error);
    return;
  }
  for (const RegisteredTask& task : tasks) {
    TScheduleRow row{task.name, "", "", ""};
    if (const auto schedule = ScheduleFromName(task.name)) {
      row.Scan = schedule->Full ? "Full" : "Quick";
      row.When = ScheduleWhen(*schedule);
      row.RemoveFindings = schedule->Remove ? "Yes" : "No";
    }
    rows_.push_back(std::move(row));
  }
}

TPageText TScheduleList::Text() const {
  TPageText text{{"Name", "Scan", "When", "Remove findings"}, {}};
  for (const TScheduleRow& row : rows_) text.Rows.push_back({row.Name, row.Scan, row.When, row.RemoveFindings});
  return text;
}

std::optional<TScheduledScan> TScheduleList::Add(const TScanSchedule& schedule) {
  std::optional<TScheduledScan> added;
  const std::string failed = "The scan \"" + ScheduleName(schedule) + "\" could not be scheduled.";
  try {
    added = AddScanSchedule(context_, schedule, today_());
  } catch (const TaskError& error) {
    TellTaskError(failed, error);
  } catch (const FileError& error) {
    context_.prompter.Message(failed + " " + error.what(), kScheduleListTitle, PromptIcon::Warning, PromptButtons::Ok);
  }
  Refresh();
  return added;
}

bool TScheduleList::Remove(size_t row) {
  if (row >= rows_.size()) return false;
  const std::string name = rows_[row].Name;
  bool removed = false;
  try {
    const std::optional<RegisteredTask> task = FindScanSchedule(context_.tasks, name);
    if (task) {
      context_.tasks.Delete(task->path);
      removed = true;
    } else {
      context_.prompter.Message("The schedule \"" + name + "\" is no longer there.", kScheduleListTitle,
                                PromptIcon::Information, PromptButtons::Ok);
    }
  } catch (const TaskError& error) {
    TellTaskError("The schedule \"" + name + "\" could not be removed.", error);
  }
  Refresh();
  return removed;
}

void TScheduleList::TellTaskError(const std::string& text, const TaskError& error) {
  const std::string message = text + " " + error.what();
  if (error.Fault() == TaskFault::Refused)
    context_.Elevation.TellRefused(message, kScheduleListTitle);
  else
    context_.prompter.Message(message, kScheduleListTitle, PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace tw
