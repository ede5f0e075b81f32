#pragma once
// The one place where exceptions stop: every window procedure, dialog
// procedure, timer and callback runs its work through Guarded, so no C++
// exception ever crosses into Win32. What reaches it is swallowed without a
// message and the program goes on; the operation that raised stops there.
#include <windows.h>

#include <utility>

namespace tw {

// The application-wide handler: swallow, show nothing, keep running.
void ApplicationEvents1Exception() noexcept;

template <class Work>
auto Guarded(Work&& work, decltype(work()) onException) noexcept -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    ApplicationEvents1Exception();
    return onException;
  }
}

template <class Work>
void Guarded(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    ApplicationEvents1Exception();
  }
}

// How many messages the program's window procedures are handling on this
// thread at this moment: more than one while a handler serves messages
// (a message box, a dialog, a wait that keeps the window answering) and
// one of them reaches a window of ours.
int HandlersRunning() noexcept;

// Counts one message being handled while it lives.
class THandlerScope {
 public:
  THandlerScope() noexcept;
  ~THandlerScope();
  THandlerScope(const THandlerScope&) = delete;
  THandlerScope& operator=(const THandlerScope&) = delete;
};

// Whether the system has anything to draw around the window's client area: a
// caption, a border or an edge, or a scroll bar. A child window of ours
// without any of them is spared the system's drawing of nothing, which still
// takes a device context for each window at every show (about a third of a
// millisecond each under Wine, for every control of the first window).
bool HasNonClientArea(HWND window) noexcept;

// The static window procedure shared by the program's window classes: binds
// the object passed to CreateWindowEx to its window, lets go of it at
// WM_NCDESTROY, and runs every other message through Guarded. A class calls
// it from its own static procedure with its handle field and message handler.
// WM_NCPAINT reaches the handler only where there is a non-client area.
template <class Window>
LRESULT RouteWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, HWND Window::*handle,
                           LRESULT (Window::*handler)(UINT, WPARAM, LPARAM)) noexcept {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    created->*handle = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->*handle = nullptr;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCPAINT && !HasNonClientArea(hwnd)) return 0;
  const THandlerScope scope;
  return Guarded([&] { return (self->*handler)(message, wParam, lParam); }, LRESULT{0});
}

// Registers a window class of ours whose procedure routes as above: the
// arrow cursor, and no background unless one is given.
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style = 0,
                         HBRUSH background = nullptr);

// Registered by the main window so the handler can touch its caption.
void SetExceptionOwner(HWND mainWindow) noexcept;

}  // namespace tw
