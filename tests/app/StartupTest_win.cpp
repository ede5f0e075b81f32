// Tidewall.exe started as a program of its own: the home page values, a
// second instance, a restart's hand-over, a missing or damaged signature
// archive.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <future>
#include <thread>

#include "app/PageTable.h"
#include "common/Version.h"
#include "pagekit/ControlIds.h"
#include "pagekit/Navigation.h"
#include "signatures/SignatureSet.h"
#include "tests/app/ProgramRunner_win.h"

namespace tw {
namespace {

using testing::ProgramFolder;
using testing::RunningProgram;

// Settings under which the window stays up instead of going to the tray.
constexpr char kStayVisible[] = "[Main]\r\nStartupMin=0\r\n";

HWND HomeValue(HWND form, int id) {
  HWND pages = GetDlgItem(form, IDC_PageControl1);
  HWND panel = GetDlgItem(pages, IDC_TabSheet1 + static_cast<int>(kHomePage));
  // The page's controls live in its container on the panel.
  return GetDlgItem(FindWindowExA(panel, nullptr, "TwPage", nullptr), id);
}

TEST(ProgramStart, HomePageShowsTheDatabaseValuesOfRefDbd) {
  SignatureSet set;
  SignatureTable mainDb;
  LoadSignatureSet(testing::TestProgramFolder() + "Ref.dbd", set, mainDb);
  ASSERT_FALSE(set.ProcessDb.empty());

  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram program(folder.Exe());
  ASSERT_TRUE(program.Started());
  HWND form = program.WaitForWindow("TForm1", 20000);
  ASSERT_NE(form, nullptr) << "no main window";
  // The home page and its values come with the window's first message, once it is up.
  for (int waited = 0;
       waited < 5000 && (!HomeValue(form, IDC_Label11) || testing::WindowText(HomeValue(form, IDC_Label11)).empty());
       waited += 20)
    Sleep(20);
  EXPECT_EQ(testing::WindowText(HomeValue(form, IDC_Label11)), DefinitionCount(mainDb));
  EXPECT_EQ(testing::WindowText(HomeValue(form, IDC_Label12)), DatabaseDate(mainDb));
  EXPECT_EQ(testing::WindowText(HomeValue(form, IDC_Label13)), TIDEWALL_VERSION_TEXT);
}

// What follows the first wait for input still happens: the settings file
// is written back in full.
TEST(ProgramStart, WritesItsSettingsBackOnceStarted) {
  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram program(folder.Exe());
  ASSERT_NE(program.WaitForWindow("TForm1", 20000), nullptr) << "no main window";
  const auto settings = [&] {
    char value[16] = {};
    GetPrivateProfileStringA("Main", "ReConfirm", "", value, sizeof value, (folder.Path() + "Common.ini").c_str());
    return std::string(value);
  };
  // The write-back comes on a timer once nothing else is queued: under load
  // it may come as late as the window may.
  for (int waited = 0; waited < 20000 && settings().empty(); waited += 20) Sleep(20);
  EXPECT_EQ(settings(), "1");
}

// The assembled program: every navigation item enters its page, and "Exit
// Program" in the tray menu ends it with exit code 0.
TEST(ProgramStart, EveryNavigationItemThenExitProgramEndsWithCodeZero) {
  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram program(folder.Exe());
  HWND form = program.WaitForWindow("TForm1", 20000);
  ASSERT_NE(form, nullptr) << "no main window";
  HWND pages = GetDlgItem(form, IDC_PageControl1);
  // Each page's own item, as the page table numbers it ("Scan Report" shows
  // a message instead before any scan).
  for (const PageLineData& line : kPages) {
    if (!line.item.caption || line.index == kScanResultsPage) continue;
    SendMessageA(form, WM_COMMAND, MAKEWPARAM(line.item.command, 0), 0);
    HWND panel = GetDlgItem(pages, IDC_TabSheet1 + line.index);
    EXPECT_TRUE(IsWindowVisible(panel)) << line.item.caption;
    EXPECT_NE(FindWindowExA(panel, nullptr, "TwPage", nullptr), nullptr) << line.item.caption << " not built";
  }
  PostMessageA(form, WM_COMMAND, MAKEWPARAM(IDM_ExitProgram1, 0), 0);
  DWORD code = 1;
  ASSERT_TRUE(program.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
}

TEST(ProgramStart, SecondInstanceSaysSoAndEndsWithCodeZero) {
  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram first(folder.Exe());
  ASSERT_NE(first.WaitForWindow("TForm1", 20000), nullptr) << "the first instance did not start";

  ProgramFolder otherFolder;
  RunningProgram second(otherFolder.Exe());
  ASSERT_TRUE(second.Started());
  HWND box = second.WaitForWindow("#32770", 20000);
  ASSERT_NE(box, nullptr) << "no message from the second instance";
  EXPECT_EQ(testing::WindowText(box), "Tidewall");
  const auto texts = testing::ChildTexts(box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Tidewall is already loaded."), texts.end());
  for (HWND window : second.TopLevelWindows()) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STRNE(name, "TForm1") << "the second instance made a main window";
  }
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  DWORD code = 99;
  ASSERT_TRUE(second.WaitForExit(20000, &code)) << "the second instance kept running";
  EXPECT_EQ(code, 0u);
  DWORD firstCode = 0;
  EXPECT_FALSE(first.WaitForExit(0, &firstCode)) << "the first instance ended";
}

// A window of the marker's class and title, as any program may make one, on
// the calling thread.
HWND MakeFakeMarker() {
  static const ATOM registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TidewallApplication";
    return RegisterClassExA(&wc);
  }();
  EXPECT_NE(registered, 0);
  return CreateWindowExA(WS_EX_TOOLWINDOW, "TidewallApplication", "Tidewall Pro", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

bool HasText(HWND box, const std::string& part) {
  for (const std::string& text : testing::ChildTexts(box))
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// Fake markers, one that answers every question with nothing and one whose
// thread never reads its messages, hold nobody up: the program says so and
// starts, and its own marker still keeps out a second instance.
TEST(ProgramStart, AFakeMarkerWindowIsToldAndDoesNotKeepTheProgramOut) {
  HWND silent = MakeFakeMarker();  // this thread reads no messages until the end
  ASSERT_NE(silent, nullptr);
  std::promise<DWORD> answeringThread;
  std::thread answering([&] {
    HWND marker = MakeFakeMarker();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the quit message
    answeringThread.set_value(GetCurrentThreadId());
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(marker);
  });
  const DWORD answeringId = answeringThread.get_future().get();

  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram program(folder.Exe());
  HWND box = program.WaitForWindow("#32770", 20000);
  ASSERT_NE(box, nullptr) << "no message about the fake markers";
  EXPECT_TRUE(HasText(box, "did not answer as Tidewall does")) << "not the message about the fake markers";
  EXPECT_FALSE(HasText(box, "Tidewall is already loaded."));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND form = program.WaitForWindow("TForm1", 20000);
  EXPECT_NE(form, nullptr) << "the fake markers kept the program from starting";

  if (form) {
    ProgramFolder otherFolder;
    RunningProgram second(otherFolder.Exe());
    HWND refusal = second.WaitForWindow("#32770", 20000);
    ASSERT_NE(refusal, nullptr) << "no message from the second instance";
    EXPECT_TRUE(HasText(refusal, "Tidewall is already loaded."));
    PostMessageA(refusal, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(second.WaitForExit(20000)) << "the second instance kept running";
  }
  PostThreadMessageA(answeringId, WM_QUIT, 0, 0);
  answering.join();
  DestroyWindow(silent);
}

// A restart as administrator (`/handover /page N`) waits for the instance
// it takes over from instead of refusing to start, then shows its page.
TEST(ProgramStart, ARestartWaitsForTheRunningInstanceAndComesBackToItsPage) {
  ProgramFolder folder;
  folder.Write("Common.ini", kStayVisible);
  RunningProgram first(folder.Exe());
  HWND firstForm = first.WaitForWindow("TForm1", 20000);
  ASSERT_NE(firstForm, nullptr) << "the first instance did not start";

  RunningProgram second(folder.Exe(), "/handover /page " + std::to_string(kServicePage));
  ASSERT_TRUE(second.Started());
  Sleep(1000);
  EXPECT_EQ(second.WaitForWindow("#32770", 0), nullptr) << "it said another instance runs";
  EXPECT_EQ(second.WaitForWindow("TForm1", 0), nullptr) << "two instances ran at once";

  PostMessageA(firstForm, WM_COMMAND, MAKEWPARAM(IDM_ExitProgram1, 0), 0);
  ASSERT_TRUE(first.WaitForExit(20000));
  HWND form = second.WaitForWindow("TForm1", 20000);
  ASSERT_NE(form, nullptr) << "the restart did not take over";
  // The page's panel is made when the page is first shown.
  const auto pageShown = [&] {
    return IsWindowVisible(GetDlgItem(GetDlgItem(form, IDC_PageControl1), IDC_TabSheet1 + int{kServicePage})) != 0;
  };
  for (int waited = 0; waited < 10000 && !pageShown(); waited += 50) Sleep(50);
  EXPECT_TRUE(pageShown()) << "not on the page it was restarted on";
  PostMessageA(form, WM_COMMAND, MAKEWPARAM(IDM_ExitProgram1, 0), 0);
  DWORD code = 1;
  ASSERT_TRUE(second.WaitForExit(20000, &code));
  EXPECT_EQ(code, 0u);
}

// A missing or damaged Ref.dbd: the window opens and says why no scan can
// run; the program goes on until the user ends it.
TEST(ProgramStart, WithoutAReadableRefDbdTheWindowOpensAndSaysWhy) {
  const struct {
    const char* what;
    const char* archive;  // nullptr: none
    const char* reason;
  } cases[] = {
      {"missing", nullptr, "Ref.dbd: Archive file missed, please reinstall the program."},
      {"damaged", "not an archive", "Ref.dbd: The archive file appears to be corrupted, please reinstall the program."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder(/*withArchive=*/false);
    if (c.archive) folder.Write("Ref.dbd", c.archive);
    folder.Write("Common.ini", kStayVisible);
    RunningProgram program(folder.Exe());
    ASSERT_TRUE(program.Started());
    HWND form = program.WaitForWindow("TForm1", 20000);
    ASSERT_NE(form, nullptr) << "no main window";
    HWND box = program.WaitForWindow("#32770", 20000);
    ASSERT_NE(box, nullptr) << "no message";
    EXPECT_EQ(testing::WindowText(box), "Tidewall Pro");
    const auto texts = testing::ChildTexts(box);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.find(c.reason) != std::string::npos && text.find("No scan can run") != std::string::npos;
    })) << "the message does not say why";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD code = 99;
    EXPECT_FALSE(program.WaitForExit(500, &code)) << "the program ended";
    EXPECT_TRUE(IsWindow(form));
    PostMessageA(form, WM_COMMAND, MAKEWPARAM(IDM_ExitProgram1, 0), 0);
    ASSERT_TRUE(program.WaitForExit(20000, &code));
    EXPECT_EQ(code, 0u);
  }
}

}  // namespace
}  // namespace tw
