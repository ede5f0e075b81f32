#include "systools/FileSweeper.h"

#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

class FileSweeperTest : public ::testing::Test {
 protected:
  FileSweeperTest() { EXPECT_TRUE(app.platform.files.PutFile("C:\\Bad\\bad.dll", "MZ")); }
  test::TTestApp app;
};

TEST_F(FileSweeperTest, CancellingTheDialogDoesNothingAfterTheFirstMessage) {
  app.prompter.OpenFile(std::nullopt);
  RzGroup2Items6Click(app.context);
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"Please select a file that you want to delete."}));
  EXPECT_EQ(app.prompter.boxes[0].caption, "File Sweeper");
}

TEST_F(FileSweeperTest, ARefusedRequestIsToldAsAFailure) {
  // Windows keeps the request in a machine-wide value a standard user may not change.
  app.prompter.OpenFile("C:\\Bad\\bad.dll");
  RzGroup2Items6Click(app.context);
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, kSweepFailedText);
  EXPECT_EQ(app.prompter.boxes[1].icon, PromptIcon::Warning);
}

TEST_F(FileSweeperTest, AnAdministratorsRequestIsKeptWhereWindowsReadsIt) {
  // The key Windows keeps its restart requests in, as every system has it.
  constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, kSessionManager);
  // An administrator's registry and files over the same fakes.
  const Platform rights{app.platform.registry.Administrator(), app.platform.profiles,
                        app.platform.files.Administrator(), app.platform.shell, app.platform.system};
  TAppContext admin{app.Get().With(rights), app.prompter, DefaultLinkSettings(), test::TTestSystem::kAppPath};
  app.prompter.OpenFile("C:\\Bad\\bad.dll");
  RzGroup2Items6Click(admin);
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, kSweepDoneText);
  const OpenedKey session = app.platform.registry.OpenKey(RegRoot::LocalMachine, kSessionManager, RegAccess::Read);
  ASSERT_TRUE(session);
  const std::optional<RegValue> pending = session->ReadValue("PendingFileRenameOperations");
  ASSERT_TRUE(pending);
  EXPECT_NE(pending->data.find("C:\\Bad\\bad.dll"), std::string::npos);
}

// The request names a path, which Windows follows at the restart: one that
// leads through a junction would delete the file the junction leads to.
TEST_F(FileSweeperTest, APathThroughAJunctionIsNotScheduled) {
  constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, kSessionManager);
  const Platform rights{app.platform.registry.Administrator(), app.platform.profiles,
                        app.platform.files.Administrator(), app.platform.shell, app.platform.system};
  TAppContext admin{app.Get().With(rights), app.prompter, DefaultLinkSettings(), test::TTestSystem::kAppPath};
  ASSERT_TRUE(app.platform.files.Administrator().PutFile("C:\\WINDOWS\\system32\\bad.dll", "system"));
  ASSERT_TRUE(app.platform.files.CreateFolder("C:\\Users\\me"));
  ASSERT_TRUE(app.platform.files.MakeJunction("C:\\Users\\me\\Bad", "C:\\WINDOWS\\system32"));
  app.prompter.OpenFile("C:\\Users\\me\\Bad\\bad.dll");
  RzGroup2Items6Click(admin);
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, kSweepRedirectedText);
  EXPECT_EQ(app.prompter.boxes[1].icon, PromptIcon::Warning);
  const OpenedKey session = app.platform.registry.OpenKey(RegRoot::LocalMachine, kSessionManager, RegAccess::Read);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->ReadValue("PendingFileRenameOperations"));
}

TEST_F(FileSweeperTest, AScheduledDeletionIsConfirmed) {
  app.platform.system.version = OsVersion{OsPlatform::Windows9x, 4, 10, 2222, false};
  ASSERT_TRUE(app.platform.files.CreateFolder("C:\\WINDOWS"));
  app.prompter.OpenFile("C:\\Bad\\bad.dll");
  RzGroup2Items6Click(app.context);
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, "The selected file will be remove next time the computer is rebooted.");
  EXPECT_EQ(app.prompter.boxes[1].icon, PromptIcon::Information);
  EXPECT_EQ(app.platform.files.ReadLines("C:\\WINDOWS\\wininit.ini"),
            (std::vector<std::string>{"[rename]", "NUL=" + app.platform.files.ShortPath("C:\\Bad\\bad.dll")}));
}

}  // namespace
}  // namespace tw
