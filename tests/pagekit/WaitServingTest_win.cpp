// A page's pause that keeps the window answering (a service start waited
// for): a quit in the queue neither cuts it short nor is lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "pagekit/PageView_win.h"

namespace tw {
namespace {

int ticks = 0;

LRESULT CALLBACK TickingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) ++ticks;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WaitServingMessages, AQuitNeitherCutsThePauseShortNorIsLost) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &TickingWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TwWaitServingTest";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(0, "TwWaitServingTest", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetTimer(window, 1, 20, nullptr);
  PostQuitMessage(3);
  const ULONGLONG start = GetTickCount64();
  WaitServingMessages(std::chrono::milliseconds(300));
  EXPECT_GE(GetTickCount64() - start, 300u);
  EXPECT_GT(ticks, 0) << "the window's messages were served meanwhile";
  KillTimer(window, 1);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted again once";
  DestroyWindow(window);
}

}  // namespace
}  // namespace tw
