#pragma once
// TTrayIcon: the notification-area icon. It owns a hidden window that
// receives the icon's mouse messages; a click calls OnClick, the right button
// pops up the menu given to it and sends the chosen command to the menu
// owner. Balloons are recorded so the window can be checked without a shell.
#include <windows.h>

#include <functional>
#include <string>

namespace tw {

class TTrayIcon {
 public:
  TTrayIcon() = default;
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // Creates the hidden window; `commandTarget` receives the menu's WM_COMMAND.
  void Create(HINSTANCE instance, HWND commandTarget, HICON icon, const std::string& hint, HMENU popupMenu);

  // Adds or removes the icon in the notification area.
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetShowHint(bool show);
  bool ShowHint() const { return showHint_; }
  const std::string& Hint() const { return hint_; }

  // An information balloon on the icon for `milliseconds`.
  void ShowBalloonHint(const std::string& title, const std::string& text, UINT milliseconds);
  int BalloonCount() const { return balloonCount_; }
  const std::string& LastBalloonTitle() const { return lastTitle_; }
  const std::string& LastBalloonText() const { return lastText_; }

  // Restores, shows and brings the main window to the front.
  static void ShowMainForm(HWND mainWindow);
  // Hides the main window, leaving only the icon.
  static void HideMainForm(HWND mainWindow);

  std::function<void()> OnClick;

  HWND Handle() const { return hwnd_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Update(DWORD action, UINT flags);
  void PopupMenu();

  HWND hwnd_ = nullptr;
  HWND commandTarget_ = nullptr;
  HICON icon_ = nullptr;
  HMENU menu_ = nullptr;
  std::string hint_;
  bool visible_ = false;
  bool showHint_ = true;
  UINT taskbarCreated_ = 0;
  int dpi_ = 96;
  int balloonCount_ = 0;
  std::string lastTitle_;
  std::string lastText_;
};

}  // namespace tw
