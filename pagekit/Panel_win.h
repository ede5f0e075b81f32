#pragma once
// TPanel: a plain container with its own background colour and an optional
// heading painted at its top. Commands and notifications of the controls on
// it go on to its parent, so they reach the page (or window) that holds it.
// TPageControl: the page set of the main window, one TPanel per page, tabs hidden.
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "pagekit/Navigation.h"

namespace tw {

class TPanel {
 public:
  struct Style {
    COLORREF background = RGB(255, 255, 255);
    std::string title;       // painted at the top left when not empty
    HFONT titleFont = nullptr;
    COLORREF titleColor = RGB(49, 106, 197);
    int titleHeight = 0;     // height of the band the title takes
    bool border = false;     // a thin frame in the title colour
    std::function<void(HDC, const RECT&)> paint;  // a picture instead of the plain background
    std::function<bool(POINT)> handAt;  // where (client point) the mouse shows a hand
    // Off for panels holding a group box: the box draws no background of its
    // own, so the panel must paint beneath it.
    bool clipChildren = true;
  };

  HWND Create(HWND parent, int id, const Style& style, DWORD extraStyle = 0);
  HWND Handle() const { return hwnd_; }
  const Style& GetStyle() const { return style_; }
  void SetBackground(COLORREF colour);

  std::function<void()> OnMouseMove;
  std::function<void()> OnResize;

  static void RegisterClass(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintBackground(HDC dc);

  HWND hwnd_ = nullptr;
  Style style_;
  HBRUSH brush_ = nullptr;
};

class TPageControl {
 public:
  // Creates the container. Each of the pages is made, hidden, when it
  // is first asked for.
  HWND Create(HWND parent, int id, HFONT titleFont, int titleHeight);
  HWND Handle() const { return hwnd_; }
  HWND Page(int index) const { return PagePanel(index).Handle(); }
  TPanel& PagePanel(int index) const;
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int index);
  // Fits the pages to the container.
  void Resize();

 private:
  HWND hwnd_ = nullptr;
  TPanel container_;
  HFONT titleFont_ = nullptr;
  int titleHeight_ = 0;
  mutable std::array<std::unique_ptr<TPanel>, kPageCount> pages_;
  int active_ = -1;
};

}  // namespace tw
