#include "pagekit/ScanSchedules.h"

#include <cctype>
#include <cstdio>

#include "common/Text.h"
#include "pagekit/AppContext.h"

namespace tw {

namespace {

constexpr const char* kWeekDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

std::string TwoDigits(int value) {
  std::string digits(2, '0');
  digits[0] = static_cast<char>('0' + value / 10 % 10);
  digits[1] = static_cast<char>('0' + value % 10);
  return digits;
}

// Text inside an element of the definition.
std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool ParseClock(const std::string& text, int& hour, int& minute) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != colon && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  const int h = std::stoi(text.substr(0, colon));
  const int m = std::stoi(text.substr(colon + 1));
  if (h > 23 || m > 59) return false;
  hour = h;
  minute = m;
  return true;
}

int ParseWeekDay(const std::string& text) {
  const std::string word = Lower(text);
  for (int day = 0; day < 7; ++day) {
    const std::string name = Lower(kWeekDays[day]);
    if (word == name || word == name.substr(0, 3)) return day;
  }
  return -1;
}

const char* WeekDayName(int day) { return day >= 0 && day < 7 ? kWeekDays[day] : ""; }

std::string ScheduleName(const TScanSchedule& schedule) {
  std::string name = schedule.Full ? "Full scan" : "Quick scan";
  if (schedule.Remove) name += " and removal";
  const std::string clock = TwoDigits(schedule.Hour) + "." + TwoDigits(schedule.Minute);
  switch (schedule.Trigger) {
    case ScheduleTrigger::Daily: return name + " daily " + clock;
    case ScheduleTrigger::Weekly: return name + " weekly " + WeekDayName(schedule.Day) + " " + clock;
    case ScheduleTrigger::AtLogon: return name + " at logon";
  }
  return name;
}

std::optional<TScanSchedule> ScheduleFromName(const std::string& name) {
  // Each of the 36 forms ScheduleName gives, with the clock the name ends
  // in, is made again and compared, so that the two never drift apart.
  TScanSchedule schedule;
  if (name.size() > 5 && name[name.size() - 3] == '.') {
    std::string clock = name.substr(name.size() - 5);
    clock[2] = ':';
    ParseClock(clock, schedule.Hour, schedule.Minute);
  }
  for (const bool full : {false, true})
    for (const bool remove : {false, true})
      for (int form = 0; form < 9; ++form) {
        schedule.Full = full;
        schedule.Remove = remove;
        schedule.Trigger = form == 0 ? ScheduleTrigger::AtLogon : form == 1 ? ScheduleTrigger::Daily : ScheduleTrigger::Weekly;
        schedule.Day = form < 2 ? 0 : form - 2;
        if (AsciiEqualsNoCase(ScheduleName(schedule), name)) {
          if (schedule.Trigger == ScheduleTrigger::AtLogon) schedule.Hour = schedule.Minute = 0;
          return schedule;
        }
      }
  return std::nullopt;
}

std::string ScheduleWhen(const TScanSchedule& schedule) {
  const std::string clock = TwoDigits(schedule.Hour) + ":" + TwoDigits(schedule.Minute);
  switch (schedule.Trigger) {
    case ScheduleTrigger::Daily: return "daily " + clock;
    case ScheduleTrigger::Weekly: return std::string("weekly ") + WeekDayName(schedule.Day) + " " + clock;
    case ScheduleTrigger::AtLogon: return "at logon";
  }
  return {};
}

std::string ScheduleReportName(const TScanSchedule& schedule) {
  std::string name = std::string("scan-") + (schedule.Full ? "full" : "quick");
  if (schedule.Remove) name += "-remove";
  const std::string clock = TwoDigits(schedule.Hour) + TwoDigits(schedule.Minute);
  switch (schedule.Trigger) {
    case ScheduleTrigger::Daily:
      name.append("-daily-").append(clock);
      break;
    case ScheduleTrigger::Weekly:
      name.append("-").append(Lower(WeekDayName(schedule.Day)).substr(0, 3)).append("-").append(clock);
      break;
    case ScheduleTrigger::AtLogon: name += "-logon"; break;
  }
  return name + ".txt";
}

std::string ScheduleArguments(const TScanSchedule& schedule, const std::string& reportFile) {
  std::string arguments = std::string("scan ") + (schedule.Full ? "full" : "quick") + " --report \"" + reportFile + "\"";
  if (schedule.Remove) arguments += " --remove";
  return arguments + " --quiet";
}

std::string ScheduleTaskXml(const TScanSchedule& schedule, const std::string& program, const std::string& reportFile,
                            const std::string& startDate, const std::string& user, bool elevated) {
  // The local system account (an installer's, a fleet tool's) calls itself
  // by the computer's name and a "$"; it has no session to log on to, and a
  // logon trigger of its own would never fire: its tasks run as the service
  // account, at anyone's logon.
  const bool system = !user.empty() && user.back() == '$';
  const std::string userId = user.empty() || system ? "" : "      <UserId>" + XmlText(user) + "</UserId>\n";
  std::string trigger;
  if (schedule.Trigger == ScheduleTrigger::AtLogon) {
    trigger = "    <LogonTrigger>\n      <Enabled>true</Enabled>\n" + userId + "    </LogonTrigger>\n";
  } else {
    trigger = "    <CalendarTrigger>\n      <StartBoundary>" + startDate + "T" + TwoDigits(schedule.Hour) + ":" +
              TwoDigits(schedule.Minute) + ":00</StartBoundary>\n      <Enabled>true</Enabled>\n";
    if (schedule.Trigger == ScheduleTrigger::Daily)
      trigger += "      <ScheduleByDay>\n        <DaysInterval>1</DaysInterval>\n      </ScheduleByDay>\n";
    else
      trigger += std::string("      <ScheduleByWeek>\n        <DaysOfWeek>\n          <") + WeekDayName(schedule.Day) +
                 " />\n        </DaysOfWeek>\n        <WeeksInterval>1</WeeksInterval>\n      </ScheduleByWeek>\n";
    trigger += "    </CalendarTrigger>\n";
  }
  // S4U: the task runs as the user in a session of its own, whether or not
  // the user is logged on, with no password kept; a console program there
  // has no console window on anyone's desktop.
  const std::string principal = system ? "      <UserId>S-1-5-18</UserId>\n      <LogonType>ServiceAccount</LogonType>\n"
                                       : userId + "      <LogonType>S4U</LogonType>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Author>Tidewall</Author>\n"
         "    <Description>" +
         XmlText(ScheduleName(schedule)) +
         ", scheduled by TidewallCmd.</Description>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n" +
         trigger +
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n" +
         principal +
         "      <RunLevel>" +
         (elevated || system ? "HighestAvailable" : "LeastPrivilege") +
         "</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\n"
         "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
         "    <Enabled>true</Enabled>\n"
         "    <Hidden>false</Hidden>\n"
         "    <ExecutionTimeLimit>PT8H</ExecutionTimeLimit>\n"
         "    <Priority>7</Priority>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>\"" +
         XmlText(program) +
         "\"</Command>\n"
         "      <Arguments>" +
         XmlText(ScheduleArguments(schedule, reportFile)) +
         "</Arguments>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

std::string ScheduleUser(SystemInfo& system) {
  const auto name = system.EnvironmentVariable("USERNAME");
  if (!name || name->empty()) return {};
  const auto domain = system.EnvironmentVariable("USERDOMAIN");
  return domain && !domain->empty() ? *domain + "\\" + *name : *name;
}

TScheduledScan AddScanSchedule(TAppContext& context, const TScanSchedule& schedule, const LocalTime& today) {
  const std::string reports = context.DataPath() + kReportsFolderName;
  FileSystem& files = context.platform.files;
  files.CreateFolder(reports);
  if (!files.FolderExists(reports))
    throw FileError("Cannot make the folder \"" + reports + "\" for the scheduled scan's reports.");
  const std::string report = reports + "\\" + ScheduleReportName(schedule);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.Year, today.Month, today.Day);
  TScheduledScan added{ScheduleName(schedule), context.platform.system.ExePath(), ScheduleArguments(schedule, report)};
  context.tasks.Register(kScheduleFolder + added.Name,
                         ScheduleTaskXml(schedule, added.Program, report, date, ScheduleUser(context.platform.system),
                                         context.Elevation.Elevated()));
  return added;
}

std::vector<RegisteredTask> ListScanSchedules(ScheduledTasks& tasks) {
  std::vector<RegisteredTask> found;
  const std::string folder(kScheduleFolder, sizeof kScheduleFolder - 2);
  for (RegisteredTask& task : tasks.List())
    if (AsciiEqualsNoCase(TaskFolderOf(task.path), folder)) found.push_back(std::move(task));
  return found;
}

std::optional<RegisteredTask> FindScanSchedule(ScheduledTasks& tasks, const std::string& name) {
  for (RegisteredTask& task : ListScanSchedules(tasks))
    if (AsciiEqualsNoCase(task.name, name)) return std::move(task);
  return std::nullopt;
}

}  // namespace tw
