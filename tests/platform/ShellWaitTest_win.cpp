// How the real shell waits for a program: the thread's messages are served
// meanwhile, a quit that comes is held until the wait is over, and the
// programs a program hands over to as it ends are waited for too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

constexpr UINT kAsked = WM_APP + 7;

LRESULT CALLBACK AnsweringWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsked) return 42;
  return DefWindowProcA(window, message, wParam, lParam);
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
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &AnsweringWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TwShellWaitTest";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(0, "TwShellWaitTest", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const std::string send = Helper("send " + std::to_string(reinterpret_cast<uintptr_t>(window)) + " " +
                                  std::to_string(kAsked));
  for (const bool limited : {false, true}) {
    PostQuitMessage(5);
    EXPECT_EQ(limited ? shell->RunAndWaitFor(send, ShowMode::Hide, 30000) : shell->RunAndWait(send, ShowMode::Hide), 42)
        << limited;
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << limited;
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted again once";
  }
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
