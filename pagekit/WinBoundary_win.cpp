#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {
HWND exceptionOwner = nullptr;
thread_local int handlersRunning = 0;
}  // namespace

int HandlersRunning() noexcept { return handlersRunning; }

THandlerScope::THandlerScope() noexcept { ++handlersRunning; }

THandlerScope::~THandlerScope() { --handlersRunning; }

void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

bool HasNonClientArea(HWND window) noexcept {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  if (!(style & WS_CHILD)) return true;
  const LONG_PTR frame = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL;
  const LONG_PTR edges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
  return (style & frame) || (GetWindowLongPtrA(window, GWL_EXSTYLE) & edges);
}

void SetExceptionOwner(HWND mainWindow) noexcept { exceptionOwner = mainWindow; }

void ApplicationEvents1Exception() noexcept {
  // Nothing is shown or logged; the main window's caption is set to itself.
  if (exceptionOwner && IsWindow(exceptionOwner)) {
    char caption[256] = {};
    GetWindowTextA(exceptionOwner, caption, sizeof caption);
    SetWindowTextA(exceptionOwner, caption);
  }
}

}  // namespace tw
