// The yardstick of the start-up benchmark: the smallest Win32 program that
// shows a window. It registers a class, shows one window and pumps messages
// until it is closed or ended. Built a second time (bench_controls_window)
// with Tidewall's manifest and the common controls it asks for, it shows
// what those alone cost before any window of Tidewall's own.
#include <windows.h>
#ifdef TW_COMMON_CONTROLS
#include <commctrl.h>
#endif

namespace {

LRESULT CALLBACK TrivialProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
#ifdef TW_COMMON_CONTROLS
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
#endif
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &TrivialProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "TwTrivialWindow";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "TwTrivialWindow", "Trivial window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 300, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
