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
