// The options page's scheduled scans over the fake Task Scheduler: the rows
// it shows for the folder's tasks, what Add registers for a standard user
// and an administrator, and that every refusal reaches the user.
#include "pagekit/ScheduleList.h"

#include <gtest/gtest.h>

#include "pagekit/AppContext.h"
#include "platform/TaskDefinition.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kForeignTask[] = "<Task><Actions><Exec><Command>x.exe</Command></Exec></Actions></Task>";

LocalTime Today() { return LocalTime{2027, 1, 4, 2, 50, 0}; }

TEST(ScheduleListTest, RowsSayWhatEachScheduleRunsAndWhen) {
  test::TTestApp app;
  app.tasks.Add("\\Tidewall\\Full scan and removal weekly Sunday 02.30", kForeignTask);
  app.tasks.Add("\\Tidewall\\quick scan at logon", kForeignTask);
  // Set up by hand: listed, but nothing read into it from its name.
  app.tasks.Add("\\Tidewall\\Nightly", kForeignTask);
  app.tasks.Add("\\Vendor\\Quick scan daily 09.00", kForeignTask);
  TScheduleList list(app.context, Today);
  list.Refresh();
  const TPageText text = list.Text();
  EXPECT_EQ(text.Columns, (std::vector<std::string>{"Name", "Scan", "When", "Remove findings"}));
  EXPECT_EQ(text.Rows, (std::vector<std::vector<std::string>>{
                           {"Full scan and removal weekly Sunday 02.30", "Full", "weekly Sunday 02:30", "Yes"},
                           {"Nightly", "", "", ""},
                           {"quick scan at logon", "Quick", "at logon", "No"},
                       }));
}

// Each name a schedule gets reads back as that schedule.
TEST(ScheduleListTest, EveryNameReadsBackAsItsSchedule) {
  for (const bool full : {false, true})
    for (const bool remove : {false, true})
      for (const ScheduleTrigger trigger : {ScheduleTrigger::Daily, ScheduleTrigger::Weekly, ScheduleTrigger::AtLogon})
        for (const int day : {0, 6}) {
          TScanSchedule schedule{full, trigger, trigger == ScheduleTrigger::AtLogon ? 0 : 23,
                                 trigger == ScheduleTrigger::AtLogon ? 0 : 5, trigger == ScheduleTrigger::Weekly ? day : 0,
                                 remove};
          const std::string name = ScheduleName(schedule);
          SCOPED_TRACE(name);
          const auto back = ScheduleFromName(name);
          ASSERT_TRUE(back);
          EXPECT_EQ(ScheduleName(*back), name);
          EXPECT_EQ(ScheduleWhen(*back), ScheduleWhen(schedule));
        }
  for (const char* other : {"Quick scan daily 9.00", "Quick scan daily 24.00", "Quick scan hourly", "Quick scan"})
    EXPECT_FALSE(ScheduleFromName(other)) << other;
}

// Added from the page as from the console: the same task, its run level the
// run's own.
TEST(ScheduleListTest, AddRegistersTheTaskWithTheRunsRights) {
  for (const auto user : {MemoryRegistry::User::Standard, MemoryRegistry::User::Administrator}) {
    test::TTestApp app{user};
    const bool elevated = user == MemoryRegistry::User::Administrator;
    app.platform.system.elevated = elevated;
    app.platform.system.environment["USERNAME"] = "ann";
    TScheduleList list(app.context, Today);
    const TScanSchedule schedule{true, ScheduleTrigger::Daily, 9, 0, 0, false};
    const auto added = list.Add(schedule);
    ASSERT_TRUE(added) << elevated;
    EXPECT_EQ(added->Name, "Full scan daily 09.00");
    const std::vector<RegisteredTask> tasks = app.tasks.List();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].path, "\\Tidewall\\Full scan daily 09.00");
    const TaskDefinition definition = ReadTaskDefinition(tasks[0].xml);
    ASSERT_EQ(definition.actions.size(), 1u);
    EXPECT_EQ(definition.actions[0].path, "\"" + app.platform.system.exePath + "\"");
    EXPECT_EQ(definition.actions[0].arguments,
              "scan full --report \"" + app.context.DataPath() + "Reports\\scan-full-daily-0900.txt\" --quiet");
    ASSERT_EQ(definition.triggers.size(), 1u);
    EXPECT_EQ(definition.triggers[0].start, "2027-01-04T09:00:00");
    EXPECT_NE(tasks[0].xml.find(elevated ? "<RunLevel>HighestAvailable</RunLevel>" : "<RunLevel>LeastPrivilege</RunLevel>"),
              std::string::npos);
    EXPECT_EQ(list.Rows().size(), 1u);
    EXPECT_TRUE(app.prompter.boxes.empty());
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(app.tasks.Count(), 0u);
    EXPECT_TRUE(list.Rows().empty());
  }
}

// An installer runs as the local system account, which names itself after
// the computer with a "$": such a schedule runs as that service account,
// not as a user who would have to log on.
TEST(ScheduleListTest, TheSystemAccountsScheduleRunsAsTheServiceAccount) {
  test::TTestApp app{MemoryRegistry::User::Administrator};
  app.platform.system.elevated = true;
  app.platform.system.environment["USERNAME"] = "PC-17$";
  app.platform.system.environment["USERDOMAIN"] = "WORKGROUP";
  TScheduleList list(app.context, Today);
  for (const ScheduleTrigger trigger : {ScheduleTrigger::Daily, ScheduleTrigger::AtLogon})
    ASSERT_TRUE(list.Add({false, trigger, 9, 0, 0, false}));
  const std::vector<RegisteredTask> tasks = app.tasks.List();
  ASSERT_EQ(tasks.size(), 2u);
  for (const RegisteredTask& task : tasks) {
    SCOPED_TRACE(task.name);
    EXPECT_NE(task.xml.find("<UserId>S-1-5-18</UserId>\n      <LogonType>ServiceAccount</LogonType>\n"
                            "      <RunLevel>HighestAvailable</RunLevel>"),
              std::string::npos);
    EXPECT_EQ(task.xml.find("PC-17"), std::string::npos);
    EXPECT_EQ(task.xml.find("S4U"), std::string::npos);
    EXPECT_EQ(ReadTaskDefinition(task.xml).triggers.size(), 1u);
  }
}

// A task the machine's administrator set up is not a standard user's to
// replace or delete; a Task Scheduler that cannot be reached is told too.
// Nothing is counted as done.
TEST(ScheduleListTest, RefusalsAreToldAndChangeNothing) {
  test::TTestApp app;
  app.tasks.Add("\\Tidewall\\Quick scan daily 09.00", kForeignTask);
  TScheduleList list(app.context, Today);
  list.Refresh();
  const TScanSchedule schedule{false, ScheduleTrigger::Daily, 9, 0, 0, false};
  EXPECT_FALSE(list.Add(schedule));
  EXPECT_FALSE(list.Remove(0));
  EXPECT_TRUE(app.tasks.Exists("\\Tidewall\\Quick scan daily 09.00"));
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[0].text.rfind("The scan \"Quick scan daily 09.00\" could not be scheduled. ", 0), 0u);
  EXPECT_EQ(app.prompter.boxes[1].text.rfind("The schedule \"Quick scan daily 09.00\" could not be removed. ", 0), 0u);
  EXPECT_EQ(app.context.Elevation.Refusals(), 2);

  app.tasks.SetUnavailable(true);
  list.Refresh();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_FALSE(list.Add(schedule));
  ASSERT_EQ(app.prompter.boxes.size(), 5u);
  EXPECT_EQ(app.prompter.boxes[2].text.rfind("The scheduled scans could not be read. ", 0), 0u);
  EXPECT_EQ(app.prompter.boxes[3].text.rfind("The scan \"Quick scan daily 09.00\" could not be scheduled. ", 0), 0u);
  EXPECT_EQ(app.context.Elevation.Refusals(), 2);

  // A row whose task went meanwhile.
  app.tasks.SetUnavailable(false);
  list.Refresh();
  app.tasks.Administrator().Delete("\\Tidewall\\Quick scan daily 09.00");
  EXPECT_FALSE(list.Remove(0));
  EXPECT_EQ(app.prompter.boxes.back().text, "The schedule \"Quick scan daily 09.00\" is no longer there.");
}

}  // namespace
}  // namespace tw
