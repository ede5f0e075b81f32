#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {
HWND exceptionOwner = nullptr;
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
