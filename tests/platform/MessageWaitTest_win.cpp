// The waits that keep the thread's windows answering: the real shell's wait
// for a program (the programs it hands over to as it ends waited for too)
// and a page's pause. Messages are served meanwhile, and a quit that comes
// is held until the wait is over.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win32/MessageWait_win.h"
#include "platform/win32/Win32Platform.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

constexpr UINT kAsked = WM_APP + 7;
int ticks = 0;

// Answers kAsked with 42 and counts its timer's ticks.
LRESULT CALLBACK AnsweringWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsked) return 42;
  if (message == WM_TIMER) ++ticks;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateAnsweringWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &AnsweringWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TwMessageWaitTest";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "TwMessageWaitTest", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// The WM_QUIT left in the queue: once, with `code`.
void ExpectOneQuit(WPARAM code) {
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, code);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted again once";
}

std::string Helper(const std::string& arguments) { return "\"" + TestHelperExe() + "\" " + arguments; }

bool FileThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ShellWaitTest : public ::testing::Test {
 protected:
  std::unique_ptr<Shell> shell = CreateWin32Shell();
  Win32Target target;
};

// A program that sends to our window while we wait for it (as an
// uninstaller's broadcast does) is answered, even with a quit waiting in
// the queue; the quit comes out once, after the wait, with its code.
TEST_F(ShellWaitTest, AQuitWaitingInTheQueueNeitherStopsTheServingNorIsLost) {
  const HWND window = CreateAnsweringWindow();
  ASSERT_NE(window, nullptr);
  const std::string send = Helper("send " + std::to_string(reinterpret_cast<uintptr_t>(window)) + " " +
                                  std::to_string(kAsked));
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "RunAndWaitFor" : "RunAndWait");
    PostQuitMessage(5);
    EXPECT_EQ(limited ? shell->RunAndWaitFor(send, ShowMode::Hide, 30000) : shell->RunAndWait(send, ShowMode::Hide), 42);
    ExpectOneQuit(5);
  }
  DestroyWindow(window);
}

// A page's pause (a service start polled) takes its whole time serving
// messages with a quit in the queue, rather than end at once.
TEST(WaitServingMessages, AQuitNeitherCutsThePauseShortNorIsLost) {
  const HWND window = CreateAnsweringWindow();
  ASSERT_NE(window, nullptr);
  SetTimer(window, 1, 20, nullptr);
  ticks = 0;
  PostQuitMessage(3);
  const ULONGLONG start = GetTickCount64();
  WaitServingMessages(std::chrono::milliseconds(300));
  EXPECT_GE(GetTickCount64() - start, 300u);
  EXPECT_GT(ticks, 0) << "the window's messages were served meanwhile";
  KillTimer(window, 1);
  ExpectOneQuit(3);
  DestroyWindow(window);
}

// An uninstaller that starts a copy of itself and ends at once: the wait
// goes on until the copy (and a copy of the copy) has ended. A copy still
// running at the time limit ends the wait early, and is left running.
TEST_F(ShellWaitTest, TheProgramsAProgramHandsOverToAreWaitedForWithinTheLimit) {
  const std::string folder = target.ScratchFolder();
  for (const char* chain : {"relaunch", "relaunch relaunch"}) {
    const std::string file = folder + "written-" + std::to_string(std::string(chain).size()) + ".txt";
    EXPECT_EQ(shell->RunAndWait(Helper(std::string(chain) + " later 500 \"" + file + "\""), ShowMode::Hide), 0)
        << chain;
    EXPECT_TRUE(FileThere(file)) << chain << ": the copy had not ended";
  }
  const std::string lingering = folder + "lingering.txt";
  EXPECT_EQ(shell->RunAndWaitFor(Helper("relaunch later 20000 \"" + lingering + "\""), ShowMode::Hide, 1500),
            kRunHandedOver);
  EXPECT_FALSE(FileThere(lingering));
  // A program that starts nothing it leaves behind is what it was.
  EXPECT_EQ(shell->RunAndWaitFor(target.ExitingProgram(7), ShowMode::Hide, 30000), 7);
}

}  // namespace
}  // namespace tw::testing
