// The window procedure every window of ours shares: the non-client paint
// reaches a window only where the system has something to draw there.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {

// Counts the non-client paints its handler sees, and draws them as the
// system does.
struct NcPaintCounter {
  HWND hwnd_ = nullptr;
  int ncPaints = 0;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT) ++ncPaints;
    return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteWindowMessage(hwnd, message, wParam, lParam, &NcPaintCounter::hwnd_, &NcPaintCounter::HandleMessage);
  }
};

TEST(WindowRouting, TheNonClientPaintReachesOnlyWindowsWithSomethingAroundTheirClientArea) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterWindowClass(instance, "TwNcPaintCounter", &NcPaintCounter::WindowProc, 0,
                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  NcPaintCounter top;
  ASSERT_NE(CreateWindowExA(0, "TwNcPaintCounter", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                            instance, &top),
            nullptr);
  struct Case {
    const char* name;
    DWORD style;
    DWORD exStyle;
    bool painted;
  };
  const Case cases[] = {
      {"plain", 0, 0, false},
      {"border", WS_BORDER, 0, true},
      {"thick frame", WS_THICKFRAME, 0, true},
      {"vertical scroll bar", WS_VSCROLL, 0, true},
      {"horizontal scroll bar", WS_HSCROLL, 0, true},
      {"client edge", 0, WS_EX_CLIENTEDGE, true},
      {"static edge", 0, WS_EX_STATICEDGE, true},
  };
  NcPaintCounter children[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i)
    ASSERT_NE(CreateWindowExA(cases[i].exStyle, "TwNcPaintCounter", cases[i].name,
                              WS_CHILD | WS_VISIBLE | cases[i].style, static_cast<int>(i) * 50, 0, 45, 45, top.hwnd_,
                              nullptr, instance, &children[i]),
              nullptr);
  ShowWindow(top.hwnd_, SW_SHOWNA);
  RedrawWindow(top.hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_GT(top.ncPaints, 0) << "the caption of a top-level window";
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(children[i].ncPaints > 0, cases[i].painted) << cases[i].name;
  DestroyWindow(top.hwnd_);
}

}  // namespace
}  // namespace tw
