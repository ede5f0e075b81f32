#pragma once
// The scheduled scans, which TidewallCmd's `schedule` commands and the
// options page both make, list and remove: one task each in the Task
// Scheduler's folder "\Tidewall\", named after what it runs and when, so
// that the same schedule asked for twice replaces its task and a removal
// takes the name the list shows. The task runs TidewallCmd itself, quiet,
// with its report in the data folder's Reports\ and its outcome in the
// event log.
#include <optional>
#include <string>
#include <vector>

#include "common/DateTimeText.h"
#include "platform/ScheduledTasks.h"

namespace tw {

class TAppContext;
class SystemInfo;

inline constexpr char kScheduleFolder[] = "\\Tidewall\\";
// The folder of the data folder the scheduled scans write their reports in.
inline constexpr char kReportsFolderName[] = "Reports";

enum class ScheduleTrigger { Daily, Weekly, AtLogon };

struct TScanSchedule {
  bool Full = false;  // full, else quick
  ScheduleTrigger Trigger = ScheduleTrigger::Daily;
  int Hour = 0, Minute = 0;  // Daily and Weekly
  int Day = 0;               // Weekly: 0 Monday ... 6 Sunday
  bool Remove = false;
};

// "HH:MM" (one or two digits for the hour) into hour and minute; false for
// anything else, such as "24:00" or "9:5".
bool ParseClock(const std::string& text, int& hour, int& minute);
// A day's English name or its first three letters, in any letter case;
// -1 when it is none.
int ParseWeekDay(const std::string& text);
// "Monday" ... "Sunday".
const char* WeekDayName(int day);

// "Quick scan daily 09.00", "Full scan and removal weekly Monday 21.30",
// "Quick scan at logon". (A task's name is a file name of the Task
// Scheduler's store, where ":" is not allowed.)
std::string ScheduleName(const TScanSchedule& schedule);
// The schedule a name of ScheduleName's stands for (in any letter case);
// nothing for a task named otherwise (one an administrator put in the
// folder by hand).
std::optional<TScanSchedule> ScheduleFromName(const std::string& name);
// When it runs: "daily 09:00", "weekly Monday 21:30", "at logon".
std::string ScheduleWhen(const TScanSchedule& schedule);
// The file name of the schedule's report: "scan-quick-daily-0900.txt".
std::string ScheduleReportName(const TScanSchedule& schedule);
// The arguments the task hands TidewallCmd: `scan quick --report "FILE"
// [--remove] --quiet`.
std::string ScheduleArguments(const TScanSchedule& schedule, const std::string& reportFile);
// The task's definition for the Task Scheduler: the trigger asked for
// (a calendar trigger from `startDate`, "YYYY-MM-DD", or at the logon of
// `user`, "DOMAIN\name"), one action running `program` quoted with
// ScheduleArguments, and settings for a run nobody watches: as `user` in a
// session of its own, so no window shows, one run at a time, started late
// when the computer was off. An empty `user` leaves the account to the
// Task Scheduler (the one registering); a `user` ending in "$" is the local
// system account's (an installer's run): the task runs as that service
// account with its rights, a logon trigger at anyone's logon. `elevated`:
// the run has the account's administrator rights, as the run that
// registers it has them (only an administrator may ask for that).
std::string ScheduleTaskXml(const TScanSchedule& schedule, const std::string& program, const std::string& reportFile,
                            const std::string& startDate, const std::string& user, bool elevated);

// The account a schedule made by this run runs as: its user, "DOMAIN\name";
// "" when the run names none.
std::string ScheduleUser(SystemInfo& system);

// What AddScanSchedule registered: the name and the command the task runs.
struct TScheduledScan {
  std::string Name, Program, Arguments;
};
// Registers the task for the schedule, replacing the task of the same
// schedule, to run this program (the context's system's) as this run's
// user, with this run's rights when it is elevated, from `today` on; its
// report goes into the data folder's Reports\, made here. Throws TaskError
// when the Task Scheduler refuses, FileError when Reports\ cannot be made.
TScheduledScan AddScanSchedule(TAppContext& context, const TScanSchedule& schedule, const LocalTime& today);
// The tasks of the schedules' folder, in the Task Scheduler's order.
// Throws TaskError when the Task Scheduler cannot be asked.
std::vector<RegisteredTask> ListScanSchedules(ScheduledTasks& tasks);
// The schedule of that name (in any letter case); nothing when there is none.
std::optional<RegisteredTask> FindScanSchedule(ScheduledTasks& tasks, const std::string& name);

}  // namespace tw
