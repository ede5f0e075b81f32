#pragma once
// The options page's "Scheduled scans": the schedules of the Task
// Scheduler's folder \Tidewall\ as rows, and adding and removing them by
// the rules TidewallCmd's `schedule` commands keep (ScanSchedules.h). What
// the Task Scheduler refuses is told, a refusal for lack of rights with the
// offer to restart as administrator.
#include <optional>
#include <string>
#include <vector>

#include "common/DateTimeText.h"
#include "pagekit/PageText.h"
#include "pagekit/ScanSchedules.h"

namespace tw {

class TAppContext;

inline constexpr char kScheduleListTitle[] = "Scheduled scans";

struct TScheduleRow {
  std::string Name;  // the task's name, as TidewallCmd schedule remove takes it
  std::string Scan;  // "Quick", "Full"; "" for a task named otherwise
  std::string When;  // "daily 09:00", "weekly Monday 21:30", "at logon"
  std::string RemoveFindings;  // "Yes", "No"
};

class TScheduleList {
 public:
  explicit TScheduleList(TAppContext& context, LocalTimeSource today = LocalTimeNow)
      : context_(context), today_(std::move(today)) {}

  // Reads the folder again. A Task Scheduler that cannot be asked is told;
  // the list is then empty.
  void Refresh();
  const std::vector<TScheduleRow>& Rows() const { return rows_; }
  TPageText Text() const;

  // Registers the schedule (replacing its own task, if it has one) and reads
  // the list again: what was registered, or nothing when it was refused
  // (and told).
  std::optional<TScheduledScan> Add(const TScanSchedule& schedule);
  // Deletes the row's task and reads the list again; false when refused or
  // gone already (told).
  bool Remove(size_t row);

 private:
  void TellTaskError(const std::string& text, const TaskError& error);

  TAppContext& context_;
  LocalTimeSource today_;
  std::vector<TScheduleRow> rows_;
};

}  // namespace tw
