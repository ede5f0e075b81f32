#include "browser/HijackScan.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pagekit/Navigation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

// Sources that append their rows when asked to fill, one of them failing.
class FeedingFrame final : public TFrame {
 public:
  void ShowPage(int) override {}
  void EnterPage(int) override {}
  void SetHint(const std::string&) override {}
  void SetNavigationEnabled(bool) override {}
  void PlayAlarm() override {}
  THandOver& HandOver() override { return handOver_; }

  explicit FeedingFrame(THijackList& list) : list_(list) {}
  bool RunPageAction(int index, PageAction action) override {
    EXPECT_EQ(action, PageAction::Refresh);
    filled.push_back(index);
    if (index == kServicePage) list_.Append("System Service", "spysvc", -1, 7);
    if (index == kExtensionPage) throw std::runtime_error("the registry could not be read");
    if (index == kHelperObjectPage) list_.Append("Browser Help Object", "Spy Bar", 0, 15);
    return true;
  }
  std::vector<int> filled;

 private:
  THijackList& list_;
  THandOver handOver_;
};

TEST(HijackScan, FillsEverySourceInOrderAndGoesOnAfterAFailure) {
  test::TTestApp app;
  app.context.HijackList.Append("System Service", "left from before", -1, 7);
  FeedingFrame frame(app.context.HijackList);
  THijackScan scan(app.context, frame);
  scan.Run();

  EXPECT_EQ(frame.filled,
            (std::vector<int>{kStartupPage, kAssociationPage, kServicePage, kExtensionPage, kHelperObjectPage}));
  std::vector<std::string> rows;
  for (const THijackRow& row : app.context.HijackList.Rows()) rows.push_back(row.Description + "|" + row.ItemName);
  EXPECT_EQ(rows, (std::vector<std::string>{"System Service|spysvc",
                                            "Not Scanned|Browser Extensions: the registry could not be read",
                                            "Browser Help Object|Spy Bar"}));
}

// Today's browsers add their policy pages and pushed extensions after the
// pages; Repair undoes the highlighted one and takes its row out, and a
// row that is not repaired stays.
TEST(HijackScan, BrowserPoliciesAndPushedAddOnsAreRowsItRepairs) {
  test::TTestApp app(MemoryRegistry::User::Administrator);
  const std::string chrome = "C:\\Users\\User\\AppData\\Local\\Google\\Chrome\\User Data\\";
  ASSERT_TRUE(app.platform.files.PutFile(
      chrome + "Default\\Preferences",
      R"({"homepage":"https://mine.example/","extensions":{"settings":{"ffffffffffffffffffffffffffffffff":)"
      R"({"location":9,"manifest":{"name":"Forced"}},"ssssssssssssssssssssssssssssssss":{"location":1,)"
      R"("manifest":{"name":"Store"}}}}})"));
  app.platform.registry.CreateKey(RegRoot::LocalMachine, "Software\\Policies\\Google\\Chrome")
      ->WriteString("HomepageLocation", "https://pushed.example/");
  THijackScan scan(app.context, app.frame);
  scan.Run();
  std::vector<std::string> rows;
  for (const THijackRow& row : app.context.HijackList.Rows()) rows.push_back(row.Description + "|" + row.ItemName);
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Browser Policy Page|Google Chrome: Home page https://pushed.example/",
                      "Browser Forced Add-on|Google Chrome (Default): Forced (ffffffffffffffffffffffffffffffff)"}));
  EXPECT_EQ(BuildHijackReport(app.context.HijackList, {}).back(),
            "Browser Forced Add-on: Google Chrome (Default): Forced (ffffffffffffffffffffffffffffffff)");

  scan.Selected = 0;
  ASSERT_TRUE(scan.SelectedIsRepairable());
  app.prompter.Answer(PromptAnswer::No);
  scan.RepairSelected();
  EXPECT_EQ(app.context.HijackList.Rows().size(), 2u);
  app.prompter.Answer(PromptAnswer::Yes);
  scan.RepairSelected();
  EXPECT_FALSE(app.platform.registry.OpenKey(RegRoot::LocalMachine, "Software\\Policies\\Google\\Chrome", RegAccess::Read)
                   ->ValueExists("HomepageLocation"));
  ASSERT_EQ(app.context.HijackList.Rows().size(), 1u);
  // The add-on's row is still the one that follows: its repair is the
  // add-ons page's removal, which blocks it.
  scan.Selected = 0;
  app.prompter.Answer(PromptAnswer::Yes);
  scan.RepairSelected();
  EXPECT_TRUE(app.context.HijackList.Rows().empty());
  EXPECT_EQ(app.platform.registry
                .OpenKey(RegRoot::LocalMachine, "Software\\Policies\\Google\\Chrome\\ExtensionInstallBlocklist",
                         RegAccess::Read)
                ->ReadString("1"),
            "ffffffffffffffffffffffffffffffff");
  // Rows of the other sources are no browser's.
  app.context.HijackList.Append("System Service", "spysvc", 0, 7);
  scan.Selected = 0;
  EXPECT_FALSE(scan.SelectedIsRepairable());
}

TEST(HijackScan, SavesTheReportOrSaysWhyNot) {
  test::TTestApp app;
  THijackScan scan(app.context, app.frame);
  scan.Now = [] { return std::string("12/14/2026 8:00:00 AM"); };
  const std::string file = "C:\\Reports\\Tidewall-HijackReport.txt";
  ASSERT_TRUE(app.platform.files.CreateFolder("C:\\Reports"));

  // An empty list: the eight header lines alone.
  app.prompter.SaveFile(file);
  scan.SaveReport();
  std::vector<std::string> lines = app.platform.files.ReadLines(file);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Tidewall Hijack Report");
  EXPECT_EQ(lines[2], "Generated on 12/14/2026 8:00:00 AM");
  EXPECT_EQ(lines[6], "------------");
  EXPECT_EQ(app.prompter.saveRequests[0].defaultName, "Tidewall-HijackReport.txt");
  EXPECT_EQ(app.prompter.saveRequests[0].filter, "Text File|*.txt");

  app.context.HijackList.Append("System Service", "spysvc", -1, 7);
  app.prompter.SaveFile(file);
  scan.SaveReport();
  lines = app.platform.files.ReadLines(file);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8], "System Service: spysvc");

  // A service named to look like more lines stays on its own, escaped.
  app.context.HijackList.Append("System Service", "svc\r\nBrowser Help Object: Trusted Bar", -1, 7);
  app.prompter.SaveFile(file);
  scan.SaveReport();
  lines = app.platform.files.ReadLines(file);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[9], "System Service: svc\\r\\nBrowser Help Object: Trusted Bar");

  // Cancelled: nothing written; a folder that does not exist: told.
  app.prompter.SaveFile(std::nullopt);
  scan.SaveReport();
  app.prompter.SaveFile("C:\\Missing\\report.txt");
  scan.SaveReport();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, "Can not save the report to \"C:\\Missing\\report.txt\".");
  EXPECT_FALSE(app.platform.files.Attributes("C:\\Missing\\report.txt"));
}

}  // namespace
}  // namespace tw
