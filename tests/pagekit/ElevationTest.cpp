// Which actions need an administrator, the start arguments a restart passes
// on, and the restart itself over the fake shell and system: consent given
// or refused, and a refusal for lack of rights told in the window and in the
// console.
#include "pagekit/Elevation.h"

#include <gtest/gtest.h>

#include "pagekit/Navigation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

TEST(AdministratorActionsTest, MarksWhatWritesMachineWideAndNothingOfTheUsersOwn) {
  const struct {
    int page;
    const char* caption;
    bool marked;
  } cases[] = {
      // Machine-wide: HKLM Run, services, classes, helper objects, browser
      // defaults, uninstall entries.
      {kStartupPage, "Delete Item...", true},  // the menu's caption
      {kStartupPage, "Delete Item", true},
      {kStartupPage, "Save", true},
      {kServicePage, "Sto&p Service", true},
      {kServicePage, "Remove Service", true},
      {kServicePage, "Auto_Start", true},
      {kAssociationPage, "Custom Set...", true},
      {kHelperObjectPage, "Remove", true},
      {kHelperObjectPage, "Remove Item", true},
      {kExtensionPage, "&Delete Items", true},
      {kSoftwarePage, "Remove Entry", true},
      {kShellExtensionPage, "Remove", true},
      {kBrowserSettingsPage, "Save Settings", true},
      {kBrowserAddOnsPage, "&Remove", true},  // browser policies, the user's included
      // Windows' own and the machine's tasks, beside the user's own.
      {kScheduledTasksPage, "Disable", true},
      {kScheduledTasksPage, "Enable", true},
      {kScheduledTasksPage, "Delete", true},
      {kScheduledTasksPage, "Refresh", false},
      {kHijackPage, "Clear Arguments", true},  // the public desktop's shortcuts too
      {kBrowserStartPage, "&Repair", true},
      {kHijackPage, "Repair", true},    // a policy's page, the user's included
      // The user's own, or reading only.
      {kStartupPage, "Add Program", false},
      {kStartupPage, "Refresh", false},
      {kHelperObjectPage, "&Enable", false},
      {kHelperObjectPage, "Disable", false},
      {kCookiePage, "Remove Item", false},
      {kBrowserSettingsPage, "Restore Settings", false},
      {kBrowserStartPage, "Refresh", false},
      // The uninstaller asks for consent itself.
      {kSoftwarePage, "Uninstall", false},
      // A caption is marked on its own page only.
      {kCookiePage, "Remove", false},
      {kProcessPage, "Kill Process", false},
      {kHijackPage, "Save Report", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Pages()[static_cast<size_t>(c.page)].title) + ": " + c.caption);
    EXPECT_EQ(NeedsAdministrator(c.page, c.caption), c.marked);
  }
  for (const TAdministratorAction& action : AdministratorActions()) {
    EXPECT_TRUE(action.page >= 0 && action.page < kPageCount) << action.caption;
    EXPECT_NE(std::string(action.writes), "") << action.caption;
  }
}

TEST(StartArgumentsTest, ReadsThePageAndTheHandOver) {
  const struct {
    const char* line;
    std::optional<int> page;
    bool handOver;
  } cases[] = {
      {"", std::nullopt, false},
      {"/page 7", 7, false},
      {"/handover /page 19", 19, true},
      {"  /page\t0  /handover ", 0, true},
      {"/page 23", std::nullopt, false},  // past the last page
      {"/page -1", std::nullopt, false},
      {"/page 7x", std::nullopt, false},
      {"/page", std::nullopt, false},
      {"/pages 7", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TStartArguments arguments = ParseStartArguments(c.line);
    EXPECT_EQ(arguments.page, c.page);
    EXPECT_EQ(arguments.handOver, c.handOver);
  }
  // The last page is the last one there is.
  EXPECT_EQ(ParseStartArguments("/page " + std::to_string(kPageCount - 1)).page, int{kPageCount - 1});
  EXPECT_EQ(ParseStartArguments("/page " + std::to_string(kPageCount)).page, std::nullopt);
  const TStartArguments back = ParseStartArguments(RestartArguments(kHelperObjectPage));
  EXPECT_EQ(back.page, int{kHelperObjectPage});
  EXPECT_TRUE(back.handOver);
}

class RestartTest : public ::testing::Test {
 protected:
  // The window's hooks: this instance ends when asked, on the page shown.
  void AsWindow() {
    elevation().EndForRestart = [this] { ++ended; };
    elevation().CurrentPage = [] { return int{kServicePage}; };
  }
  TElevation& elevation() { return app.context.Elevation; }
  MemoryShell& Shell() { return app.platform.shell; }

  test::TTestApp app;
  int ended = 0;
  const std::string kRestart = "\"C:\\Program Files\\Tidewall\\Tidewall.exe\" /handover /page 7";
};

TEST_F(RestartTest, ConsentStartsTheElevatedInstanceOnThePageAndEndsThisOne) {
  AsWindow();
  EXPECT_FALSE(elevation().Elevated());
  EXPECT_TRUE(elevation().CanRestart());
  EXPECT_TRUE(elevation().RestartAsAdministrator(kHelperObjectPage));
  ASSERT_EQ(Shell().runs.size(), 1u);
  EXPECT_EQ(Shell().runs[0].commandLine, kRestart);
  EXPECT_TRUE(Shell().runs[0].askedForElevation);
  EXPECT_FALSE(Shell().runs[0].waited);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(app.prompter.boxes.empty());
}

TEST_F(RestartTest, RefusedConsentOrAFailedStartKeepsThisInstanceAndSaysSo) {
  AsWindow();
  Shell().ConsentToElevation = false;
  EXPECT_FALSE(elevation().RestartAsAdministrator(kHelperObjectPage));
  Shell().ConsentToElevation = true;
  Shell().SetProgram("C:\\Program Files\\Tidewall\\Tidewall.exe", kRunNotStarted);
  EXPECT_FALSE(elevation().RestartAsAdministrator(kHelperObjectPage));
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Shell().runs.size(), 2u);
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[0].text, kRestartRefusedText);
  EXPECT_EQ(app.prompter.boxes[0].caption, kRestartAsAdministratorCaption);
  EXPECT_EQ(app.prompter.boxes[1].text, kRestartFailedText);
}

TEST_F(RestartTest, ARefusalInTheWindowOffersTheRestartOnThePageOnScreen) {
  AsWindow();
  app.prompter.Answer(PromptAnswer::No);
  elevation().TellRefused("Can not change it.", "Page");
  EXPECT_TRUE(Shell().runs.empty());
  app.prompter.Answer(PromptAnswer::Yes);
  elevation().TellRefused("Can not change it.", "Page");
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, std::string("Can not change it.\n\n") + kRestartQuestion);
  EXPECT_EQ(app.prompter.boxes[1].buttons, PromptButtons::YesNo);
  ASSERT_EQ(Shell().runs.size(), 1u);
  EXPECT_EQ(Shell().runs[0].commandLine, "\"C:\\Program Files\\Tidewall\\Tidewall.exe\" /handover /page 2");
  EXPECT_EQ(ended, 1);
  // The next rows of the same removal are refused too: this instance is
  // ending, and nothing more is asked.
  elevation().TellRefused("Can not change that either.", "Page");
  EXPECT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(Shell().runs.size(), 1u);
  EXPECT_EQ(elevation().Refusals(), 3);
}

TEST_F(RestartTest, WithoutAWindowOrWhenElevatedNoRestartIsOffered) {
  // The console program: the text says how to run elevated.
  elevation().TellRefused("Can not change it.", "Page");
  // An elevated run: the refusal has another cause; the text alone.
  app.platform.system.elevated = true;
  TElevation elevated(app.context.platform, app.prompter);
  elevated.EndForRestart = [this] { ++ended; };
  EXPECT_FALSE(elevated.CanRestart());
  elevated.TellRefused("Can not change it.", "Page");
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[0].text, std::string("Can not change it.\n") + kConsoleElevationHint);
  EXPECT_EQ(app.prompter.boxes[0].buttons, PromptButtons::Ok);
  EXPECT_EQ(app.prompter.boxes[1].text, "Can not change it.");
  EXPECT_TRUE(Shell().runs.empty());
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace tw
