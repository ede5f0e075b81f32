#pragma once
// Small owner-painted controls of the main window: link labels and pictures
// with hover, press and click reactions. One window class serves both; the
// owner keeps the TViewControl object alive as long as its window.
#include <windows.h>

#include <functional>
#include <string>

namespace tw {

class TViewControl {
 public:
  struct Style {
    std::string text;           // drawn with DrawText ("&&" shows one "&")
    HFONT font = nullptr;
    COLORREF color = RGB(0, 0, 0);
    HICON icon = nullptr;       // drawn instead of text when set (not owned)...
    int iconSize = 0;           // 0: the icon's own size
    int textLeft = 0;           // ...or, with this set, beside the text starting here
    std::function<void(HDC, const RECT&)> paint;  // custom picture, instead of text or icon
    bool handCursor = false;
    bool tabStop = false;       // takes the focus with Tab; Enter or Space clicks
    UINT textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  };

  std::function<void()> OnClick;
  std::function<void()> OnMouseMove;
  std::function<void(bool down)> OnMouseButton;  // pressed (true) or released (false)

  // Creates the child window. The parent paints the background behind it
  // (it must answer WM_PRINTCLIENT by painting its background).
  HWND Create(HWND parent, int id, const Style& style, int x, int y, int width, int height);
  HWND Handle() const { return hwnd_; }
  const Style& GetStyle() const { return style_; }
  void SetText(const std::string& text);
  void SetFont(HFONT font);
  void SetColor(COLORREF color);
  void SetIcon(HICON icon);
  COLORREF Color() const { return style_.color; }
  // The size the text needs in the control's font.
  SIZE TextExtent() const;

  static void RegisterClass(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);

  HWND hwnd_ = nullptr;
  Style style_;
  bool pressed_ = false;
};

// Paints a parent's background behind a child: the parent answers
// WM_PRINTCLIENT with its background only.
void PaintParentBackground(HWND child, HDC dc);

// A window's client area drawn off screen and copied to the screen in one go
// when the object goes away, so hover and state changes do not flicker.
class TOffscreenPaint {
 public:
  TOffscreenPaint(HWND window, HDC target);
  ~TOffscreenPaint();
  TOffscreenPaint(const TOffscreenPaint&) = delete;
  TOffscreenPaint& operator=(const TOffscreenPaint&) = delete;

  HDC Dc() const { return dc_; }
  const RECT& Client() const { return client_; }

 private:
  HDC target_;
  HDC dc_;
  RECT client_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_;
};

// Answers WM_PAINT: `paint` draws on the context BeginPaint hands out.
void ServePaint(HWND window, const std::function<void(HDC)>& paint);

// What every control that draws itself off screen answers alike: no erasing
// (its paint covers the whole client), WM_PAINT and WM_PRINTCLIENT through
// `paint`, and a repaint when the keyboard cues come or go. Whether `message`
// was one of these; its answer is then in `result`.
bool ServeSelfDrawn(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const std::function<void(HDC)>& paint, LRESULT& result);

// Sets up, once, the common controls the pages' lists, tool bars and
// tooltips are. The main window's first sight needs none of them, so the
// library loads after the program first waits for input, or sooner for the
// first window that needs it.
void EnsureCommonControls();

// Sets a window's font.
void SetControlFont(HWND control, HFONT font);

}  // namespace tw
