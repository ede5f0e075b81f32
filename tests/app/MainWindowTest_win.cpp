// The real main window, created in this process under Wine and driven through
// its handlers and window messages; what it shows is read back from the
// controls. Each test gets a program folder of its own holding Ref.dbd.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "app/HomePage_win.h"
#include "app/MainWindow_win.h"
#include "app/OptionsPage_win.h"
#include "pagekit/DataFolder.h"
#include "app/PageTable_win.h"
#include "pagekit/ControlIds.h"
#include "pagekit/DataModuleMain_win.h"
#include "pagekit/Elevation.h"
#include "pagekit/ListPage_win.h"
#include "pagekit/Navigation.h"
#include "pagekit/Shield_win.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryProfileFile.h"
#include "platform/memory/MemoryShell.h"
#include "platform/win32/Win32System.h"
#include "scanner/QuarantineManagerPage_win.h"
#include "scanner/ScanDriverPage_win.h"
#include "tests/app/ProgramRunner_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

struct RecordingSound final : SoundOutput {
  void PlayMemory(const std::vector<uint8_t>& wav, PlayFlags) override { played.push_back(wav.size()); }
  void PlayEvent(const char*, PlayFlags) override { played.push_back(0); }
  void StopAll() override {}
  std::vector<size_t> played;
};

// The system as it is, but the run elevated or not as the test says: Wine
// runs every program elevated, and only a run that is not shows the shields
// and the restart.
class ElevationAs final : public SystemInfo {
 public:
  explicit ElevationAs(SystemInfo& real) : real_(real) {}
  std::string WindowsDir() override { return real_.WindowsDir(); }
  std::string SystemDir() override { return real_.SystemDir(); }
  OsVersion Version() override { return real_.Version(); }
  std::string ExePath() override { return real_.ExePath(); }
  std::optional<std::string> EnvironmentVariable(const std::string& name) override {
    return real_.EnvironmentVariable(name);
  }
  bool Elevated() override { return elevated; }
  void SetLastError(uint32_t code) override { real_.SetLastError(code); }
  uint32_t LastError() override { return real_.LastError(); }
  bool elevated = true;

 private:
  SystemInfo& real_;
};

using test::Pump;

template <class Condition>
bool PumpUntil(Condition condition, DWORD milliseconds) {
  return test::PumpUntil(condition, milliseconds);
}

std::string TextOf(HWND window) { return testing::WindowText(window); }
bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = std::make_unique<testing::ProgramFolder>(); }

  // Creates the main window over the folder and, unless `finish` is false,
  // runs the messages that finish the start; `profiles` replaces the real INI files.
  void Start(ProfileFile* profiles = nullptr, bool finish = true) {
    form_.reset();
    const TAppSystem real = win32_.Get();
    const Platform platform{real.platform.registry, profiles ? *profiles : real.platform.profiles, real.platform.files,
                            shell_, system_};
    form_ = std::make_unique<TForm1>(
        GetModuleHandleA(nullptr),
        FormServices{real.With(platform), prompter_, sound_, dataModule_, DefaultLinkSettings(), folder_->Path(),
                     [this] { ++terminateRequests_; }, startPage_});
    ASSERT_TRUE(form_->Create());
    // The rest of the start comes with the first messages, as in the program.
    if (finish) {
      ASSERT_TRUE(PumpUntil([&] { return form_->StartFinished(); }, 5000));
    }
  }
  // A start whose window stays up (it would otherwise hide itself to the
  // tray 100 ms after its first activation).
  void StartShown() {
    WriteIni("[Main]\r\nStartupMin=0\r\n");
    Start();
    Show();
  }
  void Show() {
    ShowWindow(form_->Handle(), SW_SHOW);
    Pump(50);
  }
  void Command(int id) { SendMessageA(form_->Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // A navigation item, named by its handler, as the bar sends it.
  void Choose(const char* handler) {
    const int command = NavigationCommand(handler);
    ASSERT_NE(command, 0) << handler;
    Command(command);
  }
  // The options and home pages, built if they were never shown.
  TOptionsPage& Options() { return dynamic_cast<TOptionsPage&>(form_->BuiltPage(kOptionsPage)); }
  THomePage& Home() { return dynamic_cast<THomePage&>(form_->BuiltPage(kHomePage)); }
  void Click(int id) { SendMessageA(Options().OptionsControl(id), BM_CLICK, 0, 0); }
  HWND HomeValue(int id) { return Home().Value(id); }
  std::string IniText() {
    HANDLE file = CreateFileA((folder_->Path() + "Common.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    return text;
  }
  void WriteIni(const std::string& text) {
    HANDLE file = CreateFileA((folder_->Path() + "Common.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::optional<std::string> AutostartValue() {
    auto key = win32_.Get().platform.registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Read);
    if (!key || !key->ValueExists(kAutostartValue)) return std::nullopt;
    return key->ReadString(kAutostartValue);
  }

  Win32System win32_{Win32System::Capture::None};
  ElevationAs system_{win32_.Get().platform.system};
  std::optional<int> startPage_;  // the command line's /page
  // Openings are only recorded: nothing outside the test starts.
  MemoryFileSystem shellFiles_;
  MemoryShell shell_{shellFiles_};
  test::ScriptedPrompter prompter_;
  RecordingSound sound_;
  TDataModuleMain dataModule_{96};
  std::unique_ptr<testing::ProgramFolder> folder_;
  std::unique_ptr<TForm1> form_;
  int terminateRequests_ = 0;
};

// Every message queued but the timers'.
void PumpAllButTimers() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
         PeekMessageA(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

TEST_F(MainWindowTest, FirstStartWritesCommonIniAndShowsTheHome) {
  // The home page comes with the loop's first message, before the first
  // paint, with the signature tables' values on it; the settings file, the
  // tray icon and the status text wait for the first wait for input.
  Start(nullptr, /*finish=*/false);
  PumpAllButTimers();
  EXPECT_EQ(form_->ActivePageIndex(), kHomePage);
  EXPECT_EQ(TextOf(HomeValue(IDC_Label13)), kProgramVersion);
  EXPECT_EQ(IniText(), "(missing)");
  EXPECT_FALSE(form_->TrayIcon1().Visible());
  ASSERT_TRUE(PumpUntil([&] { return form_->StartFinished(); }, 5000));

  SignatureSet set;
  SignatureTable mainDb;
  LoadSignatureSet(folder_->Path() + "Ref.dbd", set, mainDb);
  EXPECT_EQ(TextOf(HomeValue(IDC_Label11)), DefinitionCount(mainDb));
  EXPECT_EQ(TextOf(HomeValue(IDC_Label12)), DatabaseDate(mainDb));
  EXPECT_EQ(form_->Context().Signatures.ProcessDb.size(), set.ProcessDb.size());
  // The file scan's index is made over the loaded table.
  for (const std::string& line : {set.ProcessDb.front(), set.ProcessDb.back()}) {
    const std::string name = "c:\\" + line.substr(0, line.find('='));
    EXPECT_EQ(form_->Context().ProcessIndex.Classify(name), ClassifyName(name, set.ProcessDb)) << name;
    EXPECT_NE(ClassifyName(name, set.ProcessDb), "(Unknown)") << name;
  }

  EXPECT_EQ(IniText(),
            "[Main]\r\nAutorun=0\r\nRun_NoAction=1\r\nRun_QuickScan=0\r\nAutoUpdate=0\r\nAlarm=1\r\nMinToTray=1\r\n"
            "StartupMin=1\r\nReConfirm=1\r\nMoveToQua=0\r\nMoveToDel=0\r\nHideMicrosoft=0\r\n");
  EXPECT_FALSE(AutostartValue());
  const std::pair<int, bool> states[] = {
      {IDC_CH_Min, true},      {IDC_CH_Alarm, true},     {IDC_CH_Confirm, true},  {IDC_CH_StartUpMin, true},
      {IDC_CH_NoAction, true}, {IDC_CH_Autorun, false},  {IDC_CH_AutoUpdate, false}, {IDC_CH_QScan, false},
      {IDC_CH_Mtq, false},     {IDC_CH_Mtd, false},     {IDC_CH_HideMicrosoft, false}};
  for (const auto& [id, checked] : states) EXPECT_EQ(Checked(Options().OptionsControl(id)), checked) << id;
  EXPECT_FALSE(IsWindowEnabled(Options().OptionsControl(IDC_CH_QScan)));
  EXPECT_FALSE(IsWindowEnabled(Options().OptionsControl(IDC_CH_NoAction)));
  EXPECT_EQ(form_->Context().FileRemovalMode, kRemoveToQuarantine);
  EXPECT_EQ(form_->HintText(), "Done");
  EXPECT_NE(form_->WebAddressPanelText().find(DefaultLinkSettings().WebAddressCaption), std::string::npos);
  EXPECT_TRUE(form_->TrayIcon1().Visible());
  EXPECT_EQ(form_->TrayIcon1().Hint(), "Tidewall");
  EXPECT_EQ(terminateRequests_, 0);
}

// The event source the scans' entries name is registered by the first
// elevated start, for the running program file.
TEST_F(MainWindowTest, AnElevatedStartRegistersTheEventSource) {
  Registry& registry = win32_.Get().platform.registry;
  registry.DeleteKey(RegRoot::LocalMachine, kEventSourceKey);
  system_.elevated = false;
  Start();
  EXPECT_FALSE(registry.KeyExists(RegRoot::LocalMachine, kEventSourceKey));

  system_.elevated = true;
  Start();
  auto key = registry.OpenKey(RegRoot::LocalMachine, kEventSourceKey, RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("EventMessageFile"), system_.ExePath());
  registry.DeleteKey(RegRoot::LocalMachine, kEventSourceKey);
}

TEST_F(MainWindowTest, TheValuesComeWithTheFirstMessageAndTheTrayAndTheSettingsOnceItWaits) {
  Start(nullptr, /*finish=*/false);
  // The queued messages alone: the home page's values, and the short-cuts.
  PumpAllButTimers();
  SignatureSet set;
  SignatureTable mainDb;
  LoadSignatureSet(folder_->Path() + "Ref.dbd", set, mainDb);
  EXPECT_EQ(TextOf(HomeValue(IDC_Label11)), DefinitionCount(mainDb));
  EXPECT_EQ(TextOf(HomeValue(IDC_Label12)), DatabaseDate(mainDb));
  // F1 is taken from the first key: the help file is not in the test's folder.
  MSG f1{form_->Handle(), WM_KEYDOWN, VK_F1, 0, 0, {}};
  EXPECT_TRUE(form_->PreTranslateMessage(f1));
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].text.rfind("The help file ", 0), 0u) << prompter_.boxes[0].text;
  EXPECT_FALSE(form_->StartFinished());
  EXPECT_FALSE(form_->TrayIcon1().Visible());
  EXPECT_EQ(IniText(), "(missing)");
  // Then, with nothing else queued, the timer brings the rest.
  ASSERT_TRUE(PumpUntil([&] { return form_->StartFinished(); }, 5000));
  EXPECT_TRUE(form_->TrayIcon1().Visible());
  EXPECT_NE(form_->PMMain(), nullptr);
  EXPECT_NE(IniText().find("ReConfirm=1"), std::string::npos);
  EXPECT_EQ(form_->HintText(), "Done");
}

TEST_F(MainWindowTest, AStartEndedEarlyStillWritesTheSettings) {
  // Closed before its last step, with "MinToTray" off: the program ends
  // with its settings written back.
  WriteIni("[Main]\r\nMinToTray=0\r\n");
  Start(nullptr, /*finish=*/false);
  ASSERT_FALSE(form_->StartFinished());
  SendMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(terminateRequests_, 1);
  EXPECT_NE(IniText().find("ReConfirm=1"), std::string::npos);

  // With "MinToTray" on, the close hides the window to a tray icon that is there.
  WriteIni("[Main]\r\nStartupMin=0\r\nMinToTray=1\r\n");
  Start(nullptr, /*finish=*/false);
  ShowWindow(form_->Handle(), SW_SHOW);
  ASSERT_FALSE(form_->StartFinished());
  SendMessageA(form_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(form_->Handle()));
  EXPECT_TRUE(form_->TrayIcon1().Visible());
  EXPECT_TRUE(form_->StartFinished());
}

TEST_F(MainWindowTest, OptionsRoundTripThroughTheFileAndTheRunKey) {
  StartShown();
  Choose("RzGroup1Items1Click");
  Click(IDC_CH_Alarm);  // off
  Click(IDC_CH_Mtd);
  Click(IDC_CH_HideMicrosoft);  // on
  Options().Label36Click();
  Click(IDC_CH_Autorun);  // on: the start-up actions become available
  EXPECT_TRUE(IsWindowEnabled(Options().OptionsControl(IDC_CH_QScan)));
  Click(IDC_CH_QScan);
  EXPECT_FALSE(Checked(Options().OptionsControl(IDC_CH_NoAction)));
  EXPECT_EQ(form_->Context().FileRemovalMode, kRemoveToQuarantine) << "not applied yet";

  SendMessageA(Options().OptionsControl(IDC_Button7), BM_CLICK, 0, 0);
  EXPECT_EQ(form_->HintText(), "Done");
  EXPECT_EQ(form_->Context().FileRemovalMode, kRemoveDelete);
  EXPECT_EQ(IniText(),
            "[Main]\r\nStartupMin=0\r\nAutorun=1\r\nRun_NoAction=0\r\nRun_QuickScan=1\r\nAutoUpdate=0\r\nAlarm=0\r\nMinToTray=1\r\n"
            "ReConfirm=1\r\nMoveToQua=0\r\nMoveToDel=1\r\nHideMicrosoft=1\r\n");
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  EXPECT_EQ(AutostartValue(), std::string("\"").append(exe).append("\""));

  // Unsaved changes act at once and "Restore Settings" takes them back.
  Click(IDC_CH_Alarm);
  EXPECT_TRUE(form_->Context().Options.Checked(Preference::Alarm));
  SendMessageA(Options().OptionsControl(IDC_Button8), BM_CLICK, 0, 0);
  EXPECT_FALSE(Checked(Options().OptionsControl(IDC_CH_Alarm)));
  EXPECT_FALSE(form_->Context().Options.Checked(Preference::Alarm));

  // The next start reads them back; clearing Autorun removes the value.
  Start();
  EXPECT_FALSE(Checked(Options().OptionsControl(IDC_CH_Alarm)));
  EXPECT_TRUE(Checked(Options().OptionsControl(IDC_CH_Mtd)));
  EXPECT_TRUE(Checked(Options().OptionsControl(IDC_CH_QScan)));
  EXPECT_TRUE(Checked(Options().OptionsControl(IDC_CH_HideMicrosoft)));
  EXPECT_EQ(form_->Context().FileRemovalMode, kRemoveDelete);
  Show();
  Choose("RzGroup1Items1Click");
  Options().Label36Click();
  Click(IDC_CH_Autorun);
  EXPECT_FALSE(IsWindowEnabled(Options().OptionsControl(IDC_CH_QScan)));
  EXPECT_TRUE(Checked(Options().OptionsControl(IDC_CH_QScan))) << "kept while disabled";
  SendMessageA(Options().OptionsControl(IDC_Button7), BM_CLICK, 0, 0);
  EXPECT_FALSE(AutostartValue());
}

// "Scheduled scans" on Startup Settings: Add registers the task of the
// schedule the controls say, in \Tidewall\ under the name TidewallCmd gives
// it; the list shows it; Remove deletes it. A time that is none is told and
// registers nothing. (Wine's Task Scheduler drops a definition's command and
// triggers: the definition is checked on the fakes.)
TEST_F(MainWindowTest, OptionsAddsListsAndRemovesAScheduledScan) {
  StartShown();
  Choose("RzGroup1Items1Click");
  Options().Label36Click();
  const auto control = [&](int id) { return Options().OptionsControl(id); };
  const auto choose = [&](int id, int item) {
    SendMessageA(control(id), CB_SETCURSEL, item, 0);
    SendMessageA(GetParent(control(id)), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control(id)));
  };
  const auto scheduled = [&] {
    std::vector<std::string> paths;
    for (const RegisteredTask& task : win32_.Get().tasks.List())
      if (task.path.rfind("\\Tidewall\\", 0) == 0) paths.push_back(task.path);
    return paths;
  };
  const std::string name = "Full scan and removal weekly Tuesday 21.30";
  HWND list = control(IDC_ScheduleList);
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  EXPECT_FALSE(IsWindowEnabled(control(IDC_ScheduleRemove)));
  EXPECT_FALSE(IsWindowEnabled(control(IDC_ScheduleDay))) << "daily at first";

  choose(IDC_ScheduleScan, 1);
  choose(IDC_ScheduleWhen, 1);
  EXPECT_TRUE(IsWindowEnabled(control(IDC_ScheduleDay)));
  choose(IDC_ScheduleDay, 1);
  SendMessageA(control(IDC_ScheduleRemoveFindings), BM_CLICK, 0, 0);
  SetWindowTextA(control(IDC_ScheduleTime), "25:00");
  Click(IDC_ScheduleAdd);
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].text, "\"25:00\" is no time of day: give it as HH:MM, from 00:00 to 23:59.");
  EXPECT_EQ(scheduled(), std::vector<std::string>{});

  SetWindowTextA(control(IDC_ScheduleTime), "21:30");
  Click(IDC_ScheduleAdd);
  EXPECT_EQ(prompter_.boxes.size(), 1u) << prompter_.boxes.back().text;
  EXPECT_EQ(scheduled(), std::vector<std::string>{"\\Tidewall\\" + name});
  EXPECT_EQ(test::ListRows(list),
            (std::vector<std::vector<std::string>>{{name, "Full", "weekly Tuesday 21:30", "Yes"}}));
  EXPECT_TRUE(IsWindowEnabled(control(IDC_ScheduleRemove))) << "the new row is highlighted";

  Click(IDC_ScheduleRemove);
  EXPECT_EQ(scheduled(), std::vector<std::string>{});
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  EXPECT_FALSE(IsWindowEnabled(control(IDC_ScheduleRemove)));
  for (const std::string& path : scheduled()) win32_.Get().tasks.Delete(path);
}

TEST_F(MainWindowTest, OptionsAlwaysOpensOnGeneralSettings) {
  StartShown();
  Choose("RzGroup1Items1Click");
  EXPECT_EQ(form_->ActivePageIndex(), kOptionsPage);
  Options().Label41Click();
  EXPECT_EQ(Options().OptionsPanel(), 2);
  EXPECT_FALSE(IsWindowVisible(Options().OptionsControl(IDC_Button7)));
  EXPECT_TRUE(IsWindowVisible(Options().OptionsControl(IDC_RemoveItem)));
  EXPECT_EQ(Options().DescriptionText(), "The ignore manager \ris used for skipping \rthe listed items \rduring the scan.");
  Options().Label36Click();
  EXPECT_EQ(Options().OptionsPanel(), 1);
  EXPECT_EQ(Options().DescriptionText(), "You can control and\rset the action of \rTidewall when it \rstarts up.");

  Choose("RzGroup1Items0Click");
  Choose("RzGroup1Items1Click");
  EXPECT_EQ(Options().OptionsPanel(), 0);
  EXPECT_TRUE(IsWindowVisible(Options().OptionsControl(IDC_CH_Min)));
  EXPECT_FALSE(IsWindowVisible(Options().OptionsControl(IDC_CH_Autorun)));
  EXPECT_TRUE(IsWindowVisible(Options().OptionsControl(IDC_Button7)));
  EXPECT_TRUE(IsWindowVisible(Options().OptionsControl(IDC_Button8)));
  EXPECT_FALSE(IsWindowVisible(Options().OptionsControl(IDC_RemoveItem)));
  EXPECT_EQ(Options().DescriptionText(), "You can customize \rTidewall and set \rthe program options.");
}

// Under Wine the run is elevated and the scratch program folder is its own
// account's alone, so the data stays beside the program; the General panel
// says where.
TEST_F(MainWindowTest, TheGeneralSettingsSayWhereTheDataIs) {
  StartShown();
  EXPECT_EQ(form_->Context().DataFolder.Kind, DataFolderKind::ProgramFolder);
  EXPECT_EQ(form_->Context().DataPath(), folder_->Path());
  Choose("RzGroup1Items1Click");
  const TViewControl& line = Options().DataFolderLine();
  EXPECT_TRUE(IsWindowVisible(line.Handle()));
  EXPECT_EQ(line.GetStyle().text,
            "Settings, quarantine and registry backups: " + folder_->Path() + " (the program folder)");
  RECT box, panel;
  GetWindowRect(Options().OptionsControl(IDC_GroupBox1), &box);
  GetWindowRect(GetParent(line.Handle()), &panel);
  RECT shown;
  GetWindowRect(line.Handle(), &shown);
  EXPECT_GE(shown.top, box.bottom);
  EXPECT_LE(shown.bottom, panel.bottom);
  Options().Label36Click();
  EXPECT_FALSE(IsWindowVisible(line.Handle()));
}

TEST_F(MainWindowTest, StatusBarDoneReturnsToTheIdleHint) {
  Start();
  ASSERT_EQ(form_->HintText(), "Done");
  // Timer1 runs every 3 seconds.
  const DWORD start = GetTickCount();
  while (form_->HintText() == "Done" && GetTickCount() - start < 5000) Pump(100);
  EXPECT_EQ(form_->HintText(), "For Help,Press F1");
  // Other texts stay; an empty panel returns to the idle hint.
  form_->SetHint("View summary and status.");
  form_->Timer1Timer();
  EXPECT_EQ(form_->HintText(), "View summary and status.");
  form_->SetHint("");
  form_->Timer1Timer();
  EXPECT_EQ(form_->HintText(), "For Help,Press F1");

  // Automatic hints: the control under the mouse, or an empty panel.
  MSG move{};
  move.message = WM_MOUSEMOVE;
  move.hwnd = Options().OptionsControl(IDC_Button8);
  form_->PreTranslateMessage(move);
  EXPECT_EQ(form_->HintText(), "Restore the  original settings.");
  move.hwnd = Options().OptionsControl(IDC_CH_Alarm);
  form_->PreTranslateMessage(move);
  EXPECT_EQ(form_->HintText(), "");
}

TEST_F(MainWindowTest, TabMovesThroughTheWindowsControls) {
  StartShown();
  Choose("RzGroup1Items1Click");
  HWND bar = form_->NavigationBar().Handle();
  SetFocus(bar);
  std::set<HWND> visited;
  for (int i = 0; i < 40 && visited.insert(GetFocus()).second; ++i) {
    MSG tab{};
    tab.hwnd = GetFocus();
    tab.message = WM_KEYDOWN;
    tab.wParam = VK_TAB;
    ASSERT_TRUE(form_->PreTranslateMessage(tab));
  }
  // Round the whole window and back to the bar, through the options on the way.
  EXPECT_EQ(GetFocus(), bar);
  EXPECT_TRUE(visited.count(Options().OptionsControl(IDC_CH_Min)));
  EXPECT_TRUE(visited.count(Options().OptionsControl(IDC_Button7)));
  EXPECT_GT(visited.size(), 8u);
}

TEST_F(MainWindowTest, CloseAndMinimiseGoToTheTrayWithOneBalloonEach) {
  StartShown();
  HWND window = form_->Handle();
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(form_->TrayIcon1().BalloonCount(), 1);
  EXPECT_EQ(form_->TrayIcon1().LastBalloonTitle(), "Hint");
  EXPECT_EQ(form_->TrayIcon1().LastBalloonText(), "Tidewall Pro is still running.");
  EXPECT_TRUE(form_->CloseHintShown());

  form_->TrayIcon1Click();
  EXPECT_TRUE(IsWindowVisible(window));
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(form_->TrayIcon1().BalloonCount(), 1) << "once per run";

  // Minimising has a flag of its own: one more balloon, then none.
  for (int i = 0; i < 2; ++i) {
    form_->TrayIcon1Click();
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }, 5000));
    EXPECT_EQ(form_->TrayIcon1().BalloonCount(), 2);
  }
  EXPECT_EQ(terminateRequests_, 0);

  // With "MinToTray" off closing ends the program.
  form_->TrayIcon1Click();
  Click(IDC_CH_Min);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(terminateRequests_, 1);
}

TEST_F(MainWindowTest, FirstActivationRunsTheStartupActionsOnce) {
  WriteIni("[Main]\r\nAutorun=1\r\nRun_QuickScan=1\r\nRun_NoAction=0\r\nAutoUpdate=1\r\nStartupMin=1\r\n");
  folder_->Write("Uplinker.exe", "");
  Start();
  // The start-up scan is the scan page's own "Scan Now": it ends on the results.
  const auto scans = [&] { return form_->PageAs<TScanDriverPage>(kScanPage).Driver().Scanning() ||
                                  form_->ActivePageIndex() == kScanResultsPage ? 1 : 0; };
  HWND window = form_->Handle();
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  ASSERT_TRUE(PumpUntil([&] { return form_->ActivePageIndex() == kScanPage; }, 5000)) << "no scan page";
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{folder_->Path() + "Uplinker.exe"}));
  EXPECT_TRUE(PumpUntil([&] { return scans() == 1; }, 5000)) << "the scan starts half a second after activation";
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }, 5000)) << "StartupMin hides the window";
  EXPECT_TRUE(form_->TrayIcon1().ShowHint());

  // Brought back from the tray, the window stays and nothing starts again.
  form_->TrayIcon1Click();
  Pump(800);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(form_->PageAs<TScanDriverPage>(kScanPage).Driver().Scanning());
  EXPECT_EQ(shell_.opened.size(), 1u);
}

TEST_F(MainWindowTest, TheFirstStartToTheTraySaysWhereTheWindowWentOnce) {
  // No Common.ini: the default settings hide the window to the tray.
  for (const int run : {1, 2}) {
    Start();
    HWND window = form_->Handle();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }, 5000)) << run;
    EXPECT_TRUE(form_->TrayIcon1().Visible());
    if (run == 1) {
      EXPECT_EQ(form_->TrayIcon1().BalloonCount(), 1);
      EXPECT_EQ(form_->TrayIcon1().LastBalloonTitle(), kFirstRunTitle);
      EXPECT_EQ(form_->TrayIcon1().LastBalloonText(), kFirstRunText);
      EXPECT_NE(IniText().find("\r\nFirstRunDone=1\r\n"), std::string::npos) << IniText();
    } else {
      EXPECT_EQ(form_->TrayIcon1().BalloonCount(), 0) << "said once";
    }
  }
}

TEST_F(MainWindowTest, AStartupScanAskedInsideTheFirstShowWaitsForTheStartToFinish) {
  WriteIni("[Main]\r\nAutorun=1\r\nRun_QuickScan=1\r\nRun_NoAction=0\r\nStartupMin=0\r\n");
  Start(nullptr, /*finish=*/false);
  // As in the program: the first activation before the loop's first message.
  ShowWindow(form_->Handle(), SW_SHOW);
  SetForegroundWindow(form_->Handle());
  // The scan page's controls need the libraries set up after the show.
  EXPECT_FALSE(form_->PageAs<TScanDriverPage>(kScanPage).Built());
  ASSERT_TRUE(PumpUntil([&] { return form_->StartFinished(); }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return form_->ActivePageIndex() == kScanPage; }, 5000));
}

TEST_F(MainWindowTest, EveryNavigationItemShowsItsPage) {
  struct Case {
    const char* handler;
    int page;  // -1: the page does not change
  };
  const Case cases[] = {
      {"RzGroup1Items0Click", 10}, {"RzGroup1Items1Click", 16}, {"RzGroup6Items0Click", -1},
      {"RzGroup6Items1Click", 18}, {"RzGroup4Items0Click", 0},  {"RzGroup4Items1Click", 2},
      {"RzGroup4Items2Click", 4},  {"RzGroup4Items3Click", 14}, {"RzGroup4Items4Click", 15},
      {"RzGroup4Items5Click", 7},  {"RzGroup4Items6Click", 6},  {"RzGroup2Items0Click", 1},
      {"RzGroup2Items1Click", 12}, {"RzGroup2Items2Click", 5},  {"RzGroup2Items3Click", 9},
      {"RzGroup2Items4Click", -1}, {"RzGroup2Items5Click", 8},  {"RzGroup2Items6Click", -1},
      {"RzGroup2Items7Click", -1}, {"BrowserAddOnsClick", kBrowserAddOnsPage},
      {"BrowserStartPagesClick", kBrowserStartPage},
      {"ScheduledTasksClick", kScheduledTasksPage},
  };
  StartShown();
  // "File Sweeper" asks for a file, "Process Online Search" for a name: both cancelled here.
  prompter_.OpenFile(std::nullopt);
  prompter_.Input(std::nullopt);
  std::set<std::string> handlers;
  for (const NavigationGroup& group : form_->NavigationBar().Groups())
    for (const NavigationItem& item : group.items) handlers.insert(item.handler);
  ASSERT_EQ(handlers.size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_TRUE(handlers.count(c.handler)) << c.handler;
    Choose("RzGroup4Items1Click");  // start from page 2
    Choose(c.handler);
    EXPECT_EQ(form_->ActivePageIndex(), c.page < 0 ? 2 : c.page) << c.handler;
  }
  // "Scan Report" before any scan says so, "File Sweeper" asks for its file;
  // "Popguard", which ships apart, says it is not installed.
  ASSERT_EQ(prompter_.boxes.size(), 3u);
  EXPECT_EQ(prompter_.boxes[0].text, "No infection found,please scan your computer first.");
  EXPECT_EQ(prompter_.boxes[0].caption, "Scan Report");
  EXPECT_EQ(prompter_.boxes[1].text, "Please select a file that you want to delete.");
  EXPECT_EQ(prompter_.boxes[2].text, "Popguard is not installed: Popguard.exe is not in the program folder (" +
                                         folder_->Path() + "). Popguard ships apart from Tidewall.");
  EXPECT_TRUE(prompter_.Spent());
  EXPECT_TRUE(shell_.opened.empty());
  // Once it is there, the item starts it.
  folder_->Write("Popguard.exe", "");
  Choose("RzGroup2Items7Click");
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{folder_->Path() + "Popguard.exe"}));
  EXPECT_EQ(prompter_.boxes.size(), 3u);

  // From the keyboard: the bar takes the focus, Down twice reaches "Options", Enter opens it.
  Choose("RzGroup1Items0Click");
  HWND bar = form_->NavigationBar().Handle();
  SetFocus(bar);
  SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(bar, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(form_->ActivePageIndex(), kOptionsPage);
  // Groups close and open again; "Summary" stays open.
  form_->NavigationBar().SetGroupOpened(2, false);
  EXPECT_FALSE(form_->NavigationBar().GroupOpened(2));
  form_->NavigationBar().SetGroupOpened(0, false);
  EXPECT_TRUE(form_->NavigationBar().GroupOpened(0));
  // F3, from anywhere in the window, is "Process Online Search": it asks for a name.
  prompter_.Input(std::nullopt);
  MSG key{bar, WM_KEYDOWN, VK_F3, 0, 0, {}};
  EXPECT_TRUE(form_->PreTranslateMessage(key));
  EXPECT_TRUE(prompter_.Spent());
}

TEST_F(MainWindowTest, HomeLinksHighlightPressAndAct) {
  Start();
  const COLORREF sky = RGB(166, 202, 240), highlight = RGB(49, 106, 197);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(Home().CaptionColor(g), sky);
  Home().HomeGroupMouseMove(0);
  Home().HomeGroupMouseMove(2);  // straight from one group to another: both stay lit
  EXPECT_EQ(Home().CaptionColor(0), highlight);
  EXPECT_EQ(Home().CaptionColor(1), sky);
  EXPECT_EQ(Home().CaptionColor(2), highlight);
  // Onto the box's background, below the last group.
  HWND last = FindWindowExA(Home().Handle(), nullptr, nullptr, "Infection Defender");
  ASSERT_NE(last, nullptr);
  RECT r;
  GetWindowRect(last, &r);
  MapWindowPoints(nullptr, Home().Handle(), reinterpret_cast<POINT*>(&r), 2);
  SendMessageA(Home().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 4, r.bottom + 4));
  for (int g = 0; g < 3; ++g) EXPECT_EQ(Home().CaptionColor(g), sky);

  Home().HomeGroupMouseButton(1, true);
  EXPECT_TRUE(Home().ButtonPressed(1));
  Home().HomeGroupMouseButton(1, false);
  EXPECT_FALSE(Home().ButtonPressed(1));

  const std::pair<int, int> clicks[] = {{0, kScanPage}, {1, kHijackPage}, {2, kImmunizerPage}};
  for (const auto& [group, page] : clicks) {
    Home().HomeGroupClick(group);
    EXPECT_EQ(form_->ActivePageIndex(), page) << group;
  }
}

// The hijack scan lists a page a browser policy sets, under its own code,
// and its Repair removes the policy and the row.
TEST_F(MainWindowTest, TheHijackScanRepairsABrowserPolicyPage) {
  char local[MAX_PATH] = {};
  ASSERT_TRUE(GetEnvironmentVariableA("LOCALAPPDATA", local, MAX_PATH));
  const std::vector<std::string> folders = {std::string(local) + "\\Google", std::string(local) + "\\Google\\Chrome",
                                            std::string(local) + "\\Google\\Chrome\\User Data",
                                            std::string(local) + "\\Google\\Chrome\\User Data\\Default"};
  struct Cleanup {
    const std::vector<std::string>& folders;
    ~Cleanup() {
      for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) RemoveDirectoryA(folder->c_str());
      RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Policies\\Google");
    }
  } cleanup{folders};
  for (const std::string& folder : folders) CreateDirectoryA(folder.c_str(), nullptr);
  const std::string address = "https://pushed.example/";
  ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Policies\\Google\\Chrome", "HomepageLocation", REG_SZ,
                            address.c_str(), static_cast<DWORD>(address.size() + 1)),
            ERROR_SUCCESS);
  // The window's shell is the test's: it names the real folder.
  shell_.SetSpecialFolder(Csidl::LocalAppData, local);
  StartShown();
  Home().HomeGroupClick(1);
  ASSERT_EQ(form_->ActivePageIndex(), kHijackPage);
  TListPage& page = form_->PageAs<TListPage>(kHijackPage);
  const std::string item = "Google Chrome: Home page " + address;
  const int row = test::RowWith(page.List(), 0, item);
  ASSERT_GE(row, 0);
  EXPECT_EQ(test::ListText(page.List(), row, 1), "Browser Policy Page");
  // "Save Report", "Clear Arguments", "Repair".
  constexpr int kRepairButton = 2;
  EXPECT_FALSE(test::ToolButtonEnabled(page.ToolBar(), kRepairButton));
  test::SelectListRow(page.List(), row);
  EXPECT_TRUE(test::ToolButtonEnabled(page.ToolBar(), kRepairButton));
  EXPECT_FALSE(test::ToolButtonEnabled(page.ToolBar(), 1)) << "no shortcut is selected";
  prompter_.Answer(PromptAnswer::Yes);
  test::PressToolButton(page.ToolBar(), kRepairButton);
  EXPECT_EQ(test::RowWith(page.List(), 0, item), -1);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Policies\\Google\\Chrome", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_NE(RegQueryValueExA(key, "HomepageLocation", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(MainWindowTest, WithoutTheHelpOrTheUpdaterTheUserIsTold) {
  StartShown();
  Command(IDM_UserManual1);
  Command(IDM_CheckUpdate1);
  form_->Label14Click();  // the banner's "Live Update"
  EXPECT_TRUE(shell_.opened.empty());
  const std::string updater = "Live Update is not installed: Uplinker.exe is not in the program folder (" +
                              folder_->Path() + "). Live Update ships apart from Tidewall.";
  EXPECT_EQ(prompter_.Texts(),
            (std::vector<std::string>{"The help file Tdw.chm is not in the program folder (" + folder_->Path() + ").",
                                      updater, updater}));
}

TEST_F(MainWindowTest, HelpLinksMailsAndQuickGuides) {
  // The help file beside the program is the one the build compiled.
  ASSERT_TRUE(test::Exists(testing::TestProgramFolder() + kHelpFile));
  ASSERT_TRUE(CopyFileA((testing::TestProgramFolder() + kHelpFile).c_str(), (folder_->Path() + kHelpFile).c_str(),
                        FALSE));
  folder_->Write("Uplinker.exe", "");
  StartShown();
  // F1 works from anywhere in the window although no Help menu shows, and
  // opens the help in its viewer at the topic of the page on screen.
  form_->ShowPage(kOptionsPage);
  MSG key{};
  key.hwnd = Options().OptionsControl(IDC_CH_Min);
  key.message = WM_KEYDOWN;
  key.wParam = VK_F1;
  EXPECT_TRUE(form_->PreTranslateMessage(key));
  form_->ShowPage(kStartupPage);
  Command(IDM_Help2);
  Command(IDM_UserManual1);
  Command(IDM_ContactUs1);
  Command(IDM_Recommendtofriend1);
  Command(IDM_HomePage2);
  Command(IDM_CheckUpdate1);
  const std::string count = TextOf(HomeValue(IDC_Label11));
  ASSERT_FALSE(count.empty());
  const std::string viewer = win32_.Get().platform.system.WindowsDir() + "\\hh.exe \"" + folder_->Path() + kHelpFile;
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{
                               viewer + "::/options.html\"",
                               viewer + "::/tools.html#startup\"",
                               folder_->Path() + kHelpFile,
                               "mailto:" + DefaultLinkSettings().SupportMailAddress +
                                   "?Subject=Tidewall%20" + std::string(kProgramVersion) + "." + count + "%20Technical%20Suuport",
                               "mailto:email%20address%20of%20your%20friend?Subject=Recommend%20a%20software%20to%20you",
                               DefaultLinkSettings().HomePageAddress,
                               folder_->Path() + "Uplinker.exe",
                           }));

  // Each tool page's "Quick Guide" button, on the page.
  // A list page ends its tool bar with it ("Refresh", "Remove", "Quick Quide";
  // "Refresh", "Kill Process", "Quick Guide").
  form_->ShowPage(kShellExtensionPage);
  test::PressToolButton(form_->PageAs<TListPage>(kShellExtensionPage).ToolBar(), 2);
  form_->ShowPage(kProcessPage);
  test::PressToolButton(form_->PageAs<TListPage>(kProcessPage).ToolBar(), 2);
  ASSERT_EQ(prompter_.boxes.size(), 2u);
  EXPECT_EQ(prompter_.boxes[0].caption, "Quick Guide");
  EXPECT_EQ(prompter_.boxes[0].text,
            "Tidewall will detect all the system shell extensions in your computer,you can remove the unwanted items.");
  EXPECT_EQ(prompter_.boxes[0].icon, PromptIcon::Information);
  EXPECT_EQ(prompter_.boxes[1].text.rfind("The listed items are the programs running in your computer.", 0), 0u);
}

std::vector<std::string> MenuTexts(HMENU menu) { return test::MenuItems(menu); }

TEST_F(MainWindowTest, MenusInOrderAndBannerLinksAtTheRightEdge) {
  StartShown();
  EXPECT_EQ(MenuTexts(form_->PMMain()),
            (std::vector<std::string>{"Show", "-", "Tell To Friend", "-", "Home Page", "Technical Support", "Get Help",
                                      "-", "Check Update", "Exit Program"}));
  EXPECT_EQ(MenuTexts(form_->PM1()),
            (std::vector<std::string>{"View User Manual", "-", "Visit Home Page", "Technical Support"}));

  HWND banner = GetDlgItem(form_->Handle(), IDC_Banner);
  for (const int width : {700, 1000}) {
    SetWindowPos(form_->Handle(), nullptr, 0, 0, width, 600, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(form_->Handle(), &client);
    const int dpi = form_->Dpi();
    auto left = [&](int id) {
      RECT r;
      GetWindowRect(GetDlgItem(banner, id), &r);
      MapWindowPoints(nullptr, banner, reinterpret_cast<POINT*>(&r), 2);
      return static_cast<int>(r.left);
    };
    // Each link's picture starts its control; the caption follows 20 pixels on.
    EXPECT_EQ(left(IDC_Label14), client.right - MulDiv(130, dpi, 96)) << width;
    EXPECT_EQ(left(IDC_Label23), client.right - MulDiv(130, dpi, 96)) << width;
  }
}

// The screen as a 24-bit BMP file; false when it could not be written.
bool SaveScreen(const std::string& path) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::string bits(stride * static_cast<DWORD>(height), '\0');
  const bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS) > 0;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
            WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
            WriteFile(out, bits.data(), static_cast<DWORD>(bits.size()), &written, nullptr);
  CloseHandle(out);
  return ok;
}

// Where the menu's screenshot goes (TIDEWALL_SCREENSHOT); "" for none.
std::string& ScreenshotPath() {
  static std::string path;
  return path;
}

// Runs inside the menu's own loop: the screen with the menu open, then the
// menu closes.
void CALLBACK ShootOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  try {
    if (!SaveScreen(ScreenshotPath())) ADD_FAILURE() << "no screenshot written to " << ScreenshotPath();
  } catch (...) {
    ADD_FAILURE() << "the screenshot failed";
  }
  EndMenu();
}

std::string PlainCaption(std::string caption) {
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  if (caption.size() > 3 && caption.compare(caption.size() - 3, 3, "...") == 0) caption.resize(caption.size() - 3);
  return caption;
}

// Not elevated, every action of the table shows the shield on its page and
// nothing else does; the tray menu and the banner's menu offer "Restart as
// administrator" with the shield. Elevated (as Wine runs), neither shows.
TEST_F(MainWindowTest, TheShieldAndTheRestartShowOnlyWhileNotElevated) {
  std::map<int, std::set<std::string>> marked;
  for (const TAdministratorAction& action : AdministratorActions()) marked[action.page].insert(action.caption);
  for (const bool elevated : {false, true}) {
    SCOPED_TRACE(elevated ? "elevated" : "not elevated");
    system_.elevated = elevated;
    StartShown();
    std::vector<std::string> tray = {"Show",        "-",        "Tell To Friend", "-",           "Home Page",
                                     "Technical Support", "Get Help", "-",       "Check Update", "Exit Program"};
    std::vector<std::string> help = {"View User Manual", "-", "Visit Home Page", "Technical Support"};
    if (!elevated) {
      tray.insert(tray.end() - 1, kRestartAsAdministratorCaption);
      help.insert(help.end(), {"-", kRestartAsAdministratorCaption});
    }
    EXPECT_EQ(MenuTexts(form_->PMMain()), tray);
    EXPECT_EQ(MenuTexts(form_->PM1()), help);
    for (const auto& [menu, command] : {std::pair{form_->PMMain(), IDM_RestartAsAdministrator1},
                                        std::pair{form_->PM1(), IDM_RestartAsAdministrator2}}) {
      MENUITEMINFOA item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_BITMAP;
      EXPECT_EQ(GetMenuItemInfoA(menu, command, FALSE, &item) != 0, !elevated) << command;
      if (!elevated) {
        EXPECT_EQ(item.hbmpItem, HBMMENU_CALLBACK) << command;
      }
    }
    for (int index = 0; index < kPageCount; ++index) {
      std::set<std::string> shown;
      for (const std::string& caption : form_->BuiltPage(index).ShieldedCaptions()) shown.insert(PlainCaption(caption));
      EXPECT_EQ(shown, elevated ? std::set<std::string>{} : marked[index]) << Pages()[static_cast<size_t>(index)].title;
    }
  }
  EXPECT_NE(ShieldIcon(16), nullptr) << "the system gives a shield";

  // The screenshot: the add-on page's tool bar and the banner's menu, open.
  if (const char* path = getenv("TIDEWALL_SCREENSHOT"); path && *path) {
    system_.elevated = false;
    StartShown();
    SetWindowPos(form_->Handle(), HWND_TOP, 0, 0, 920, 700, SWP_SHOWWINDOW);
    Choose("RzGroup4Items5Click");
    Pump(300);
    RECT window;
    GetWindowRect(form_->Handle(), &window);
    SetCursorPos(window.right - 260, window.top + 110);
    ScreenshotPath() = path;
    SetTimer(nullptr, 0, 500, &ShootOpenMenu);
    form_->Label23Click();
  }
}

TEST_F(MainWindowTest, RestartAsAdministratorHandsOverOnThePageOrStaysWhenRefused) {
  system_.elevated = false;
  StartShown();
  HWND window = form_->Handle();
  Choose("RzGroup4Items5Click");
  ASSERT_EQ(form_->ActivePageIndex(), kHelperObjectPage);
  const std::string restart = "\"" + system_.ExePath() + "\" /handover /page 7";

  // "No" at the consent prompt: this instance goes on as it was, and says so.
  shell_.ConsentToElevation = false;
  Command(IDM_RestartAsAdministrator1);
  ASSERT_EQ(shell_.runs.size(), 1u);
  EXPECT_EQ(shell_.runs[0].commandLine, restart);
  EXPECT_TRUE(shell_.runs[0].askedForElevation);
  ASSERT_FALSE(prompter_.boxes.empty());
  EXPECT_EQ(prompter_.boxes.back().text, kRestartRefusedText);
  Pump(100);
  EXPECT_FALSE(form_->EndingForRestart());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(terminateRequests_, 0);
  EXPECT_EQ(form_->ActivePageIndex(), kHelperObjectPage);

  // Consent: the elevated instance runs, and this one goes, whatever the
  // tray setting says.
  shell_.ConsentToElevation = true;
  Command(IDM_RestartAsAdministrator2);
  ASSERT_EQ(shell_.runs.size(), 2u);
  EXPECT_EQ(shell_.runs[1].commandLine, restart);
  // The window goes once the handler has returned, not from inside it.
  EXPECT_TRUE(form_->EndingForRestart());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 5000));
  EXPECT_EQ(terminateRequests_, 1);
}

TEST_F(MainWindowTest, TheCommandLinesPageIsEnteredOnceTheStartIsFinished) {
  WriteIni("[Main]\r\nStartupMin=0\r\n");
  startPage_ = kServicePage;
  Start(nullptr, /*finish=*/false);
  // The first sight (the first paint comes after the queued messages) is
  // the home page, as ever: the page's list needs the common controls,
  // which come after the show.
  PumpAllButTimers();
  EXPECT_EQ(form_->ActivePageIndex(), kHomePage);
  ASSERT_TRUE(PumpUntil([&] { return form_->StartFinished(); }, 5000));
  EXPECT_EQ(form_->ActivePageIndex(), kServicePage);
}

// The alarm as the program sounds it: at the end of a real scan, when the
// scan found something and the live "Alarm" setting is on.
TEST_F(MainWindowTest, AlarmSoundsAfterAScanWithFindingsWhileTheLiveSettingIsOn) {
  StartShown();
  const std::string infected = test::ScratchFolder(), clean = test::ScratchFolder();
  // A listed adware program file, and a folder with a harmless one.
  for (const std::string& path : {infected + "cmesys.exe", clean + "notes.txt"}) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  TScanDriverPage& page = form_->PageAs<TScanDriverPage>(kScanPage);
  form_->ShowPage(kScanPage);
  const auto scanFolder = [&](const std::string& folder) {
    TScanDriver& driver = page.Driver();
    driver.RB2Click();  // "Custom Scan": no stage checked
    prompter_.Folder(folder.substr(0, folder.size() - 1));
    driver.Label39Click();
    driver.SetStageChecked(kFileStage, true);
    SendMessageA(page.Control(IDC_Button5), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !driver.Scanning(); }, 30000));
  };
  scanFolder(clean);
  EXPECT_TRUE(sound_.played.empty());
  scanFolder(infected);
  ASSERT_EQ(form_->Context().ScanList.Rows.size(), 1u);
  ASSERT_EQ(sound_.played.size(), 1u);
  EXPECT_GT(sound_.played[0], 19000u) << "the WAV held in memory";
  EXPECT_EQ(form_->ActivePageIndex(), kScanResultsPage);
  Click(IDC_CH_Alarm);  // cleared, not applied: the live value counts
  form_->ShowPage(kScanPage);
  scanFolder(infected);
  EXPECT_EQ(sound_.played.size(), 1u);
}

// Closing the window while a stage runs (its pumping delivers the close):
// the scan stops first, then the window goes, with nothing left calling
// into the pages.
TEST_F(MainWindowTest, CloseDuringAScanStopsTheScanThenCloses) {
  WriteIni("[Main]\r\nStartupMin=0\r\nMinToTray=0\r\n");
  Start();
  Show();
  HWND window = form_->Handle();
  form_->ShowPage(kScanPage);
  TScanDriverPage& page = form_->PageAs<TScanDriverPage>(kScanPage);
  PostMessageA(window, WM_CLOSE, 0, 0);
  SendMessageA(page.Control(IDC_Button5), BM_CLICK, 0, 0);  // a quick scan: the close arrives in its first stage
  EXPECT_FALSE(page.Driver().Scanning()) << "stopped by the close";
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 10000)) << "closed once the scan had stopped";
  EXPECT_EQ(terminateRequests_, 1);
}

// A close or "Exit Program" that comes while a page's handler serves
// messages (its message box is up) waits until the handler has returned,
// and is carried out then: nothing of the page goes while it runs.
TEST_F(MainWindowTest, AnEndAskedForInsideAPageHandlerWaitsForTheHandlerToReturn) {
  int index = 0;
  while (index < kPageCount && !QuickGuideOfPage(index)) ++index;
  ASSERT_LT(index, kPageCount);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {{"close", WM_CLOSE, 0}, {"Exit Program", WM_COMMAND, MAKEWPARAM(IDM_ExitProgram1, 0)}};
  for (const Case& c : cases) {
    WriteIni("[Main]\r\nStartupMin=0\r\nMinToTray=0\r\n");
    Start();
    Show();
    terminateRequests_ = 0;
    const HWND window = form_->Handle();
    const HWND page = form_->BuiltPage(index).Handle();
    int shown = 0;
    prompter_.whileShown = [&](const std::string&) {
      ++shown;
      PostMessageA(window, c.message, c.wParam, 0);
      Pump(300);
      EXPECT_TRUE(IsWindow(page)) << c.name;
      EXPECT_EQ(terminateRequests_, 0) << c.name;
    };
    // The page's "Quick Guide" shows its text in a message box.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(QuickGuideOfPage(index)->command, 0), 0);
    prompter_.whileShown = nullptr;
    EXPECT_EQ(shown, 1) << c.name;
    EXPECT_TRUE(PumpUntil([&] { return terminateRequests_ == 1; }, 5000)) << c.name;
    if (c.message == WM_CLOSE) {
      EXPECT_FALSE(IsWindow(window));
    }
  }
}

// The shared images belong to the data module, which outlives every frame:
// a frame's lists only borrow them, so the next frame over the same module
// still draws them.
TEST_F(MainWindowTest, TheSharedImagesOutliveAFrameAndServeTheNext) {
  StartShown();
  const HIMAGELIST images = dataModule_.ImageListMain();
  for (int index : {int{kProcessPage}, int{kOptionsPage}}) form_->EnterPage(index);
  ASSERT_EQ(ListView_GetImageList(form_->PageAs<TListPage>(kProcessPage).List(), LVSIL_SMALL), images);
  form_.reset();
  EXPECT_GE(ImageList_GetImageCount(images), TDataModuleMain::ImageListCount) << "destroyed with the first frame";

  StartShown();
  form_->EnterPage(kProcessPage);
  const HWND list = form_->PageAs<TListPage>(kProcessPage).List();
  ASSERT_GT(ListView_GetItemCount(list), 0);
  UpdateWindow(list);
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  const HICON icon = ImageList_GetIcon(images, item.iImage, ILD_NORMAL);
  EXPECT_NE(icon, nullptr) << item.iImage;
  if (icon) DestroyIcon(icon);
}

// Every page of the table is entered through its navigation item or the
// frame, and gives its rows as text.
TEST_F(MainWindowTest, EveryPageEntersAndExportsItsRows) {
  StartShown();
  for (const TPageEntry& entry : PageTable()) {
    if (entry.index == kScanResultsPage) continue;  // no findings: a message instead (tested above)
    form_->EnterPage(entry.index);
    EXPECT_EQ(form_->ActivePageIndex(), entry.index) << entry.index;
    const TPageText text = form_->Page(entry.index).Text();
    EXPECT_FALSE(text.Columns.empty()) << entry.index;
    for (const auto& row : text.Rows) EXPECT_EQ(row.size(), text.Columns.size()) << entry.index;
  }
  EXPECT_EQ(form_->Page(kHomePage).Text().Rows.at(2), (std::vector<std::string>{"Program version:", kProgramVersion}));
  EXPECT_EQ(form_->Page(kQuarantinePage).Text().Columns,
            (std::vector<std::string>{"FileName", "Description", "Size", "Original Path"}));
  EXPECT_EQ(FindPageList("quarantine")->index, kQuarantinePage);
  EXPECT_EQ(FindPageList("ignore")->index, kOptionsPage);
  EXPECT_EQ(FindPageList("nothing"), nullptr);
}

// Access keys are unique among the controls of the main window.
TEST_F(MainWindowTest, AccessKeysAreUniqueInTheWindow) {
  StartShown();
  for (int index = 0; index < kPageCount; ++index) form_->BuiltPage(index);
  std::map<char, std::string> seen;
  const std::function<void(HWND)> walk = [&](HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::string text = TextOf(child);
      for (size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size(); at = text.find('&', at + 2)) {
        if (text[at + 1] == '&') continue;
        const char key = static_cast<char>(tolower(static_cast<unsigned char>(text[at + 1])));
        const auto [where, fresh] = seen.emplace(key, text);
        EXPECT_TRUE(fresh) << "'" << key << "' in \"" << text << "\" and \"" << where->second << "\"";
      }
      walk(child);
    }
  };
  walk(form_->Handle());
  EXPECT_GT(seen.size(), 10u);
}

TEST_F(MainWindowTest, DamagedArchiveOrRefusedSettingsStillOpenTheWindow) {
  // A damaged Ref.dbd: the window opens with what loaded, says so and keeps
  // running, and every page that does not need the tables works: the
  // quarantine can still be restored, the ignore list is there, the scan
  // page is made (and refuses to scan).
  folder_->Write("Ref.dbd", "not an archive");
  folder_->Write("Common.ini", "[Main]\r\nStartupMin=0\r\n[Quarantine]\r\nkept.exe=" + folder_->Path() +
                                   "back\\\r\n[Ignore]\r\nC:\\tools\\mine.exe=1\r\n");
  CreateDirectoryA((folder_->Path() + "Quarantine").c_str(), nullptr);
  folder_->Write("Quarantine\\kept.exe", "kept");
  Start();
  Show();
  EXPECT_TRUE(IsWindow(form_->Handle()));
  EXPECT_EQ(TextOf(HomeValue(IDC_Label11)), "");
  EXPECT_EQ(terminateRequests_, 0);
  const std::string corrupted = "Ref.dbd: The archive file appears to be corrupted, please reinstall the program.";
  ASSERT_EQ(prompter_.boxes.size(), 1u);
  EXPECT_EQ(prompter_.boxes[0].text, kNoArchiveMessage + corrupted + kNoArchiveAdvice);
  EXPECT_EQ(prompter_.boxes[0].caption, kApplicationTitle);
  EXPECT_EQ(prompter_.boxes[0].icon, PromptIcon::Warning);
  // The scan is refused: with empty tables it could only report a clean system.
  prompter_.boxes.clear();
  form_->RunPageAction(kScanPage, PageAction::ScanNow);
  EXPECT_EQ(prompter_.Texts(), std::vector<std::string>{kNoSignaturesMessage + corrupted});
  EXPECT_NE(form_->ActivePageIndex(), kScanResultsPage);
  EXPECT_EQ(form_->Page(kOptionsPage).Text().Rows,
            (std::vector<std::vector<std::string>>{{"C:\\tools\\mine.exe", "(Unknown)"}}));
  form_->EnterPage(kScanPage);
  EXPECT_EQ(form_->ActivePageIndex(), kScanPage);
  form_->EnterPage(kQuarantinePage);
  auto& quarantine = form_->PageAs<TQuarantineManagerPage>(kQuarantinePage);
  ASSERT_EQ(quarantine.Text().Rows.size(), 1u);
  test::CheckListRow(quarantine.QuaList(), 0, true);
  quarantine.RestoreFile1Click();
  EXPECT_TRUE(quarantine.Text().Rows.empty());
  EXPECT_NE(GetFileAttributesA((folder_->Path() + "back\\kept.exe").c_str()), INVALID_FILE_ATTRIBUTES);

  // A settings file that may not be written: the apply stops silently, the
  // signatures still load.
  folder_ = std::make_unique<testing::ProgramFolder>();
  MemoryFileSystem memoryFiles;
  MemoryProfileFile memoryProfiles(memoryFiles);
  const std::string ini = folder_->Path() + "Common.ini";
  ASSERT_TRUE(memoryFiles.PutFile(ini, "[Main]\r\nAlarm=0\r\n"));
  ASSERT_TRUE(memoryFiles.SetAttributes(ini, FileAttr::ReadOnly));
  Start(&memoryProfiles);
  EXPECT_FALSE(TextOf(HomeValue(IDC_Label11)).empty());
  EXPECT_FALSE(Checked(Options().OptionsControl(IDC_CH_Alarm)));
  EXPECT_NE(form_->HintText(), "Done");
  EXPECT_EQ(memoryFiles.FileBytes(ini), "[Main]\r\nAlarm=0\r\n");

  // No Ref.dbd at all: the window opens, says why, and keeps running.
  form_.reset();  // closing the window ends the program: count from here
  terminateRequests_ = 0;
  prompter_.boxes.clear();
  folder_ = std::make_unique<testing::ProgramFolder>(/*withArchive=*/false);
  Start();
  EXPECT_TRUE(IsWindow(form_->Handle()));
  EXPECT_EQ(terminateRequests_, 0);
  EXPECT_EQ(prompter_.Texts(), std::vector<std::string>{std::string(kNoArchiveMessage) +
                                                        "Ref.dbd: Archive file missed, please reinstall the program." +
                                                        kNoArchiveAdvice});
}

}  // namespace
}  // namespace tw
