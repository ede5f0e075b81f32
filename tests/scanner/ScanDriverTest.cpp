// The scan page and driver: scan types, the folder question, the start of a
// scan, the completion, "Skip Scan" and the progress arithmetic the stages
// share.
#include "scanner/ScanInputs.h"
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

class ScanDriverTest : public ScanFixture {};

TEST(StagePercentTest, DividesByTheLastIndexAndShowsASingleItemAsDone) {
  struct Case {
    int64_t i, n;
    int percent;
  } cases[] = {{0, 1, 100}, {0, 2, 0}, {1, 2, 100}, {1, 3, 50}, {2, 3, 100}, {1, 4, 33}, {2, 4, 66}, {5, 11, 50}};
  for (const Case& c : cases) EXPECT_EQ(StagePercent(c.i, c.n), c.percent) << c.i << " of " << c.n;
}

// A scan of the window, as its event log entry names it: the type, and the
// folder only when the file scanner walked it.
TEST(WindowScanFactsTest, NameTheTypeAndTheFolderTheFileScannerWalked) {
  TScanList list;
  list.Rows.push_back(
      {"File Infection", "(Spyware/Adware) Evil Spy", "High", "D:\\Data\\evilspy.exe", 0, false, {}, {}, {}, {}, {}, {}});
  const struct {
    ScanType type;
    bool fileStage;
    std::string summary;
  } cases[] = {
      {ScanType::Quick, false, "Tidewall's quick scan found 1 item."},
      {ScanType::Full, true, "Tidewall's full scan of D:\\Data found 1 item."},
      {ScanType::Custom, true, "Tidewall's custom scan of D:\\Data found 1 item."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    TScanPageModel page;
    page.Type = c.type;
    page.Checked[kFileStage] = c.fileStage;
    page.FileFolder = "D:\\Data";
    const TEventEntry entry = ScanEvent(WindowScanFacts(page, list));
    EXPECT_EQ(entry.Summary, c.summary);
    EXPECT_EQ(entry.Level, EventLevel::Warning);
  }
}

TEST_F(ScanDriverTest, ScanTypesSetTheStageBoxesAndAskForAFolderOnce) {
  struct Case {
    const char* name;
    void (TScanDriver::*click)();
    std::optional<std::string> folderAnswer;  // nothing: no question expected
    bool cancel;
    std::array<bool, kStageCount> checked;
  } cases[] = {
      {"full, folder chosen", &TScanDriver::RB1Click, "D:\\Data", false, {true, true, true, true, true}},
      {"full, question cancelled", &TScanDriver::RB1Click, std::nullopt, true, {true, true, true, true, false}},
      {"custom", &TScanDriver::RB2Click, std::nullopt, false, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompter local;
    prompter = local;
    Page() = TScanPageModel{};
    if (c.folderAnswer || c.cancel) prompter.Folder(c.folderAnswer);
    (Driver().*c.click)();
    EXPECT_TRUE(prompter.Spent());
    for (int stage = 0; stage < kStageCount; ++stage) EXPECT_EQ(Page().Checked[stage], c.checked[stage]) << stage;
    if (c.folderAnswer) {
      EXPECT_EQ(Page().FileFolder, *c.folderAnswer);
      EXPECT_EQ(Page().FileCaption, "File Scanner (" + *c.folderAnswer + ")");
    }
  }
}

TEST_F(ScanDriverTest, QuickScanUnchecksTheFileStageAndAChosenFolderIsNotAskedAgain) {
  prompter.Folder("D:\\Data");
  Driver().RB1Click();
  Driver().RB3Click();
  EXPECT_FALSE(Page().Checked[kFileStage]);
  EXPECT_TRUE(Page().Checked[kProcessStage]);
  Driver().RB1Click();  // the folder stays chosen: no second question
  EXPECT_TRUE(Page().Checked[kFileStage]);
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(ScanDriverTest, FolderLinkAlwaysAsksAndNeverChecksTheBox) {
  prompter.Folder("D:\\One");
  prompter.Folder(std::nullopt);
  Driver().Label39Click();
  EXPECT_EQ(Page().FileCaption, "File Scanner (D:\\One)");
  Driver().SpeedButton1Click();  // cancelled: nothing changes
  EXPECT_EQ(Page().FileFolder, "D:\\One");
  EXPECT_FALSE(Page().Checked[kFileStage]);
  EXPECT_EQ(prompter.boxes.size(), 0u);
}

TEST_F(ScanDriverTest, CheckingTheFileBoxWithoutAFolderAsksAndCancelUnchecks) {
  prompter.Folder(std::nullopt);
  Driver().SetStageChecked(kFileStage, true);
  EXPECT_FALSE(Page().Checked[kFileStage]);
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(ScanDriverTest, NoStageChosenShowsTheWarningAndChangesNothing) {
  results.Add({kFileInfection, "x", "High", "c:\\x.exe", 40, false, {}, {}, {}, {}, {}, {}});
  OnlyStages({});
  Driver().BitBtn1Click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Please check a Scanner at least.");
  EXPECT_EQ(prompter.boxes[0].caption, "Spyware Scan");
  EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_EQ(results.Rows.size(), 1u);
  EXPECT_TRUE(frame.navigation.empty());
  EXPECT_FALSE(Driver().Scanning());
}

// Tables from an archive that could not be read (empty, or those read
// before the fault) would report a clean system: the scan is refused and
// the last results stay.
TEST_F(ScanDriverTest, AScanIsRefusedWhileTheArchiveIsUnreadable) {
  signatures.ProcessDb = {"spy.exe=#Spy Thing"};
  signatures.Unreadable = "Ref.dbd: The archive file appears to be corrupted, please reinstall the program.";
  processes.AddProcess(7, "spy.exe");
  processes.AddWindow(7);
  results.Add({kFileInfection, "old", "High", "c:\\old.exe", 40, false, {}, {}, {}, {}, {}, {}});
  Driver().BitBtn1Click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "The scan needs the signature archive, which could not be read:\r\n"
                                    "Ref.dbd: The archive file appears to be corrupted, please reinstall the program.");
  EXPECT_EQ(prompter.boxes[0].caption, "Spyware Scan");
  EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_EQ(Entries(), std::vector<std::string>{"c:\\old.exe"});
  EXPECT_TRUE(frame.navigation.empty());
  EXPECT_EQ(frame.resultsShown, 0);
  EXPECT_FALSE(Driver().Scanning());
}

TEST_F(ScanDriverTest, ScanWithoutFileStageEndsOnTheResultsPageReadyForTheNext) {
  signatures.ProcessDb = {"spy.exe=#Spy Thing"};
  processes.AddProcess(7, "spy.exe");
  processes.AddWindow(7);
  results.Add({kFileInfection, "old", "High", "c:\\old.exe", 40, false, {}, {}, {}, {}, {}, {}});
  Page().Type = ScanType::Custom;
  OnlyStages({kProcessStage});
  Driver().BitBtn1Click();

  EXPECT_FALSE(Driver().Scanning());
  EXPECT_EQ(frame.navigation, (std::vector<bool>{false, true}));
  EXPECT_EQ(frame.resultsShown, 1);
  EXPECT_EQ(frame.alarms, 1);
  ASSERT_EQ(Entries(), (std::vector<std::string>{"spy.exe"}));  // the old rows are gone
  const TScanPageModel& page = Page();
  EXPECT_FALSE(page.SkipVisible);
  EXPECT_TRUE(page.ControlsEnabled);
  EXPECT_EQ(page.LPro, "0");
  EXPECT_EQ(page.LFound, "0");
  EXPECT_EQ(page.CurrentL, "");
  EXPECT_EQ(page.TotalP.Position, 0);
  EXPECT_EQ(page.TL, "100%");  // the percentage keeps its last value
  EXPECT_EQ(page.Type, ScanType::Quick);
  EXPECT_EQ((std::vector<bool>(page.Checked, page.Checked + kStageCount)),
            (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(ScanDriverTest, AlarmSoundsOnlyWithFindingsAndTheSettingOn) {
  struct Case {
    bool spyware, alarmOn;
    int alarms;
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    MemoryProcesses fresh;
    processes = std::move(fresh);
    signatures.ProcessDb = {"spy.exe=#Spy Thing"};
    processes.AddProcess(7, c.spyware ? "spy.exe" : "calc.exe");
    processes.AddWindow(7);
    frame.alarmOn = c.alarmOn;
    frame.alarms = 0;
    OnlyStages({kProcessStage});
    Driver().BitBtn1Click();
    EXPECT_EQ(frame.alarms, c.alarms) << c.spyware << c.alarmOn;
  }
}

TEST_F(ScanDriverTest, TotalBarGivesEachChosenStageOneHundred) {
  processes.AddProcess(1, "a.exe");
  processes.AddWindow(1);
  processes.AddWindow(1);
  signatures.HijackDb = {"{A}=A", "{B}=B"};
  OnlyStages({kProcessStage, kRegistryStage, kCookieStage});
  Driver().BitBtn1Click();
  const auto firstOfRegistry = std::find_if(view.shown.begin(), view.shown.end(),
                                            [](const Shown& s) { return s.currentL == "Registry Scanner"; });
  ASSERT_NE(firstOfRegistry, view.shown.end());
  EXPECT_EQ(firstOfRegistry->totalMax, 300);
  EXPECT_EQ(firstOfRegistry->total, 100);
  EXPECT_EQ(firstOfRegistry->percent, "33%");
}

// "Skip Scan" clicked while a stage serves its window messages: the findings
// so far stay, the scan goes on with the next stage and completes once.
TEST_F(ScanDriverTest, SkipEndsOnlyTheRunningStage) {
  struct Case {
    int stage;
    int skipAtPump;  // counted within the whole scan
    std::vector<std::string> entries;
  } cases[] = {
      // Three spyware windows; the click arrives while the second is about to be examined.
      {kProcessStage, 2, {"spy.exe", "c:\\cookies\\a.txt"}},
      // The first line's key is found; the click arrives before the second line.
      {kRegistryStage, 2, {"HKEY_CURRENT_USER\\Software\\{A}", "c:\\cookies\\a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StageName(c.stage));
    MemoryProcesses fresh;
    processes = std::move(fresh);
    signatures.ProcessDb = {"spy.exe=#Spy Thing"};
    signatures.SiteDb = {"ads.example=Ads"};
    signatures.HijackDb = {"{A}=A", "{B}=B", "{C}=C"};
    processes.AddProcess(7, "spy.exe");
    for (int i = 0; i < 3; ++i) processes.AddWindow(7);
    for (const char* key : {"Software\\{A}", "Software\\{B}", "Software\\{C}"})
      p.registry.CreateKey(RegRoot::CurrentUser, key);
    p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
        ->WriteString("Cookies", "c:\\cookies");
    p.files.PutFile("c:\\cookies\\a.txt", "id\nvalue\nwww.ads.example/\n");
    frame.resultsShown = 0;
    view.pumps = 0;
    view.onMessages = [&] {
      if (view.pumps == c.skipAtPump) Driver().Button6Click();
    };
    OnlyStages({c.stage, kCookieStage});
    Driver().BitBtn1Click();
    view.onMessages = nullptr;
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(frame.resultsShown, 1);
  }
}

TEST_F(ScanDriverTest, SkipFlagsHoldUntilTheNextScan) {
  signatures.HijackDb = {"{A}=A"};
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\{A}");
  OnlyStages({kRegistryStage});
  view.onMessages = [&] { Driver().Button6Click(); };
  Driver().BitBtn1Click();
  EXPECT_TRUE(results.Rows.empty());
  view.onMessages = nullptr;
  OnlyStages({kRegistryStage});
  Driver().BitBtn1Click();
  EXPECT_EQ(results.Rows.size(), 1u);
}

}  // namespace
}  // namespace tw::test
