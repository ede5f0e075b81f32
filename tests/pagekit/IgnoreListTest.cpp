#include "pagekit/IgnoreList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/memory/MemoryPlatform.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw {
namespace {

constexpr char kIni[] = "C:\\Tidewall\\Common.ini";

class IgnoreListTest : public ::testing::Test {
 protected:
  IgnoreListTest() { p.files.CreateFolder("C:\\Tidewall"); }
  std::vector<std::string> Section() { return ini.ReadSectionValues(kIgnoreSection); }

  MemoryPlatform p;
  IniFile ini{p.profiles, kIni};
  test::ScriptedPrompter prompter;
  SignatureTable processDb{"spy.exe=#Spy Thing"};
  TIgnoreList list;
};

TEST_F(IgnoreListTest, LoadAppendsRowsAndMatchesWithoutCase) {
  p.files.PutFile(kIni, "[Ignore]\r\nC:\\TOOLS\\SPY.EXE=\r\nc:\\tools\\other.exe=\r\n[Main]\r\nAlarm=1\r\n");
  list.LoadIgnoreList(ini, processDb);
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[0].Path, "C:\\TOOLS\\SPY.EXE");
  EXPECT_EQ(list.Rows()[1].Description, "(Unknown)");
  EXPECT_EQ(list.Rows()[0].ImageIndex, 5);

  struct Case {
    const char* path;
    bool ignored;
  };
  const Case cases[] = {{"c:\\tools\\spy.exe", true},  {"C:\\Tools\\Other.EXE", true}, {"c:\\tools\\spy.ex", false},
                        {"c:\\tools\\spy.exe ", false}, {"spy.exe", false},              {"", false}};
  for (const Case& c : cases) EXPECT_EQ(list.IsIgnored(c.path), c.ignored) << c.path;

  // The loader appends; its callers empty the list first.
  list.LoadIgnoreList(ini, processDb);
  EXPECT_EQ(list.Rows().size(), 4u);
  list.Clear();
  EXPECT_FALSE(list.IsIgnored("c:\\tools\\spy.exe"));
}

TEST_F(IgnoreListTest, EmptyOrMissingSectionIgnoresNothing) {
  list.LoadIgnoreList(ini, processDb);
  p.files.PutFile(kIni, "[Ignore]\r\n[Main]\r\n");
  list.LoadIgnoreList(ini, processDb);
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_FALSE(list.IsIgnored(""));
}

TEST_F(IgnoreListTest, TwoRowsOfOnePathKeepTheFileIgnoredUntilBothGo) {
  ini.WriteString(kIgnoreSection, "c:\\a\\x.exe", "");
  list.AddRow("c:\\a\\x.exe", "first");
  list.AddRow("c:\\a\\x.exe", "second");
  EXPECT_EQ(list.Rows()[0].ImageIndex, kNoImage);

  list.Selected = 0;
  list.IgListClick();
  EXPECT_TRUE(list.RemoveItemEnabled);
  prompter.Answer(PromptAnswer::Yes);
  list.Button9Click(ini, prompter);
  EXPECT_TRUE(Section().empty());
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_TRUE(list.IsIgnored("c:\\a\\x.exe"));
  EXPECT_EQ(list.Selected, -1);
  EXPECT_TRUE(list.RemoveItemEnabled);  // keeps its state while rows are left

  // No row highlighted: Yes removes nothing.
  prompter.Answer(PromptAnswer::Yes);
  list.Button9Click(ini, prompter);
  EXPECT_EQ(list.Rows().size(), 1u);

  list.Selected = 0;
  prompter.Answer(PromptAnswer::No);
  list.Button9Click(ini, prompter);
  EXPECT_EQ(list.Rows().size(), 1u);

  prompter.Answer(PromptAnswer::Yes);
  list.Button9Click(ini, prompter);
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_FALSE(list.IsIgnored("c:\\a\\x.exe"));
  EXPECT_FALSE(list.RemoveItemEnabled);  // the last row went
  ASSERT_EQ(prompter.boxes.size(), 4u);
  EXPECT_EQ(prompter.boxes[0].text, "Do you want to remove the selected item?");
  EXPECT_EQ(prompter.boxes[0].caption, "Ignore Manager");
  EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::Question);
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(IgnoreListTest, ClickEnablesRemoveItemExactlyWithAHighlightedRow) {
  list.AddRow("c:\\a.exe", "");
  list.Selected = -1;
  list.IgListClick();
  EXPECT_FALSE(list.RemoveItemEnabled);
  list.Selected = 0;
  list.IgListClick();
  EXPECT_TRUE(list.RemoveItemEnabled);
}

// The file-scan worker asks while the user-interface thread changes the list.
TEST_F(IgnoreListTest, ReadsFromAnotherThreadWhileRowsChange) {
  list.AddRow("c:\\keep.exe", "");
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!stop)
      if (!list.IsIgnored("C:\\KEEP.EXE")) ++wrong;
  });
  for (int i = 0; i < 2000; ++i) {
    list.AddRow("c:\\temp" + std::to_string(i % 7) + ".exe", "");
    if (list.Rows().size() > 20) {
      list.Selected = static_cast<int>(list.Rows().size()) - 1;
      prompter.Answer(PromptAnswer::Yes);
      list.Button9Click(ini, prompter);
    }
  }
  stop = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tw
