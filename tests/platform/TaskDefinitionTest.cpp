// The reading of a task's definition XML: what it takes from a well-formed
// task, what makes a text no task, and the switch of its enabled state.
#include "platform/TaskDefinition.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(TaskDefinitionTest, ReadsWhatAWellFormedTaskSaysWhateverItsWriting) {
  const TaskDefinition definition = ReadTaskDefinition(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!-- made by hand -->\r\n"
      "<t:Task xmlns:t='http://schemas.microsoft.com/windows/2004/02/mit/task'>"
      "<t:RegistrationInfo><t:Author> Tom &amp; Jerry &#x263A; </t:Author></t:RegistrationInfo>"
      "<t:Settings><t:Hidden>1</t:Hidden><t:IdleSettings><t:StopOnIdleEnd>true</t:StopOnIdleEnd></t:IdleSettings>"
      "<t:Enabled> false </t:Enabled></t:Settings>"
      "<t:Triggers><t:CalendarTrigger><t:StartBoundary>2024-01-01T09:00:00</t:StartBoundary>"
      "<t:ScheduleByDay><t:DaysInterval>2</t:DaysInterval></t:ScheduleByDay>"
      "<t:Repetition><t:Interval>PT15M</t:Interval></t:Repetition><t:Enabled>false</t:Enabled></t:CalendarTrigger>"
      "<t:EventTrigger/></t:Triggers>"
      "<t:Actions><t:Exec><t:Command>\"C:\\a b\\x.exe\"</t:Command><t:Arguments><![CDATA[-a <b> &c]]></t:Arguments>"
      "<t:WorkingDirectory>%TEMP%</t:WorkingDirectory></t:Exec>"
      "<t:ComHandler><t:ClassId>{1}</t:ClassId><t:Data>&lt;d/&gt;</t:Data></t:ComHandler><t:ShowMessage/></t:Actions>"
      "</t:Task>\r\n");
  ASSERT_TRUE(definition.readable);
  EXPECT_EQ(definition.author, "Tom & Jerry \xE2\x98\xBA");
  EXPECT_TRUE(definition.hidden);
  EXPECT_FALSE(definition.enabled);
  ASSERT_EQ(definition.triggers.size(), 2u);
  EXPECT_EQ(definition.triggers[0].kind, TaskTriggerKind::Daily);
  EXPECT_EQ(definition.triggers[0].daysInterval, 2);
  EXPECT_EQ(definition.triggers[0].interval, "PT15M");
  EXPECT_FALSE(definition.triggers[0].enabled);
  EXPECT_EQ(definition.triggers[1].kind, TaskTriggerKind::Event);
  ASSERT_EQ(definition.actions.size(), 3u);
  EXPECT_EQ(definition.actions[0].path, "\"C:\\a b\\x.exe\"");
  EXPECT_EQ(definition.actions[0].arguments, "-a <b> &c");
  EXPECT_EQ(definition.actions[0].workingFolder, "%TEMP%");
  EXPECT_EQ(definition.actions[1].classId, "{1}");
  EXPECT_EQ(definition.actions[1].data, "<d/>");
  EXPECT_EQ(definition.actions[2].kind, TaskActionKind::Message);
}

TEST(TaskDefinitionTest, ATextThatIsNoWellFormedTaskIsNotReadable) {
  for (const char* text : {"", "<Task>", "<Task><Actions></Task>", "<Task></Task><Task/>", "<Job></Job>",
                           "<Task a=b></Task>", "<Task>&bogus;</Task>", "<Task>&#0;</Task>", "<Task><!-- </Task>",
                           "text<Task/>", "<Task><Actions><Exec><Command>x</Command></Exec></Actions>"}) {
    const TaskDefinition definition = ReadTaskDefinition(text);
    EXPECT_FALSE(definition.readable) << text;
    EXPECT_TRUE(definition.actions.empty()) << text;
  }
  std::string deep = "<Task>";
  for (int i = 0; i < 200; ++i) deep += "<a>";
  for (int i = 0; i < 200; ++i) deep += "</a>";
  EXPECT_FALSE(ReadTaskDefinition(deep + "</Task>").readable) << "nested past any task";
}

TEST(TaskDefinitionTest, SwitchingTheStateChangesTheSettingsOwnEnabledAlone) {
  const struct {
    const char* xml;
    const char* disabled;
  } cases[] = {
      {"<Task><Settings><Enabled>true</Enabled></Settings></Task>",
       "<Task><Settings><Enabled>false</Enabled></Settings></Task>"},
      {"<Task><Settings><IdleSettings/></Settings></Task>",
       "<Task><Settings><Enabled>false</Enabled><IdleSettings/></Settings></Task>"},
      {"<Task><Settings/></Task>", "<Task><Settings><Enabled>false</Enabled></Settings></Task>"},
      {"<Task><Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers></Task>",
       "<Task><Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>"
       "<Settings><Enabled>false</Enabled></Settings></Task>"},
      {"<Task/>", "<Task><Settings><Enabled>false</Enabled></Settings></Task>"},
      // A declaration that names an element is no element.
      {"<?xml x='<Settings>'?><Task><Settings><Enabled/></Settings></Task>",
       "<?xml x='<Settings>'?><Task><Settings><Enabled>false</Enabled></Settings></Task>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithTaskEnabled(c.xml, false), c.disabled);
    EXPECT_FALSE(ReadTaskDefinition(WithTaskEnabled(c.xml, false)).enabled) << c.xml;
    EXPECT_TRUE(ReadTaskDefinition(WithTaskEnabled(c.disabled, true)).enabled) << c.xml;
  }
  EXPECT_EQ(WithTaskEnabled("<Task>", false), "");
}

TEST(TaskDefinitionTest, DurationsCountInMinutes) {
  const struct {
    const char* text;
    long long minutes;
  } cases[] = {{"PT15M", 15}, {"PT1H30M", 90}, {"P1D", 1440}, {"P1DT1H", 1500}, {"PT90S", 1},
               {"", -1},      {"15M", -1},     {"PT", -1},    {"PTM", -1},      {"P1H", -1}, {"PT5", -1}};
  for (const auto& c : cases) EXPECT_EQ(DurationMinutes(c.text), c.minutes) << c.text;
}

}  // namespace
}  // namespace tw
