#include "app/TrayIcon_win.h"

#include <shellapi.h>

#include "pagekit/Shield_win.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {

const char kTrayClass[] = "TTrayIcon";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kIconId = 1;

template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
  lstrcpynA(to, from.c_str(), static_cast<int>(N));
}

}  // namespace

TTrayIcon::~TTrayIcon() {
  SetVisible(false);
  if (hwnd_) DestroyWindow(hwnd_);
}

void TTrayIcon::Create(HINSTANCE instance, HWND commandTarget, HICON icon, const std::string& hint, HMENU popupMenu) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TTrayIcon::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTrayClass;
    RegisterClassExA(&wc);
    registered = true;
  }
  commandTarget_ = commandTarget;
  icon_ = icon;
  hint_ = hint;
  menu_ = popupMenu;
  taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, kTrayClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
}

void TTrayIcon::Update(DWORD action, UINT flags) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  if (showHint_) CopyText(data.szTip, hint_);
  Shell_NotifyIconA(action, &data);
}

void TTrayIcon::SetVisible(bool visible) {
  if (!hwnd_ || visible == visible_) return;
  visible_ = visible;
  if (visible)
    Update(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  else
    Update(NIM_DELETE, 0);
}

void TTrayIcon::SetShowHint(bool show) {
  showHint_ = show;
  if (visible_) Update(NIM_MODIFY, NIF_TIP);
}

void TTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text, UINT milliseconds) {
  ++balloonCount_;
  lastTitle_ = title;
  lastText_ = text;
  if (!visible_) return;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kIconId;
  data.uFlags = NIF_INFO;
  CopyText(data.szInfoTitle, title);
  CopyText(data.szInfo, text);
  data.dwInfoFlags = NIIF_INFO;
  data.uTimeout = milliseconds;
  Shell_NotifyIconA(NIM_MODIFY, &data);
}

void TTrayIcon::ShowMainForm(HWND mainWindow) {
  if (IsIconic(mainWindow)) ShowWindow(mainWindow, SW_RESTORE);
  ShowWindow(mainWindow, SW_SHOW);
  SetForegroundWindow(mainWindow);
  BringWindowToTop(mainWindow);
}

void TTrayIcon::HideMainForm(HWND mainWindow) { ShowWindow(mainWindow, SW_HIDE); }

LRESULT CALLBACK TTrayIcon::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TTrayIcon::hwnd_, &TTrayIcon::HandleMessage);
}

LRESULT TTrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayMessage) {
    switch (LOWORD(lParam)) {
      case WM_LBUTTONUP:
        if (OnClick) OnClick();
        break;
      case WM_RBUTTONUP:
      case WM_CONTEXTMENU:
        PopupMenu();
        break;
      default:
        break;
    }
    return 0;
  }
  // The menu's owner draws its shield.
  if (LRESULT result = 0; AnswerShieldMenuItem(message, lParam, dpi_, result)) return result;
  // Explorer restarted: the icon has to be added again.
  if (message == taskbarCreated_ && taskbarCreated_ != 0 && visible_) {
    Update(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    return 0;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void TTrayIcon::PopupMenu() {
  if (!menu_) return;
  POINT p;
  GetCursorPos(&p);
  // The menu only closes on a click elsewhere when its window is in front.
  SetForegroundWindow(hwnd_);
  const UINT command = TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, p.x, p.y, 0, hwnd_, nullptr);
  PostMessageA(hwnd_, WM_NULL, 0, 0);
  if (command) PostMessageA(commandTarget_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace tw
