#include "pagekit/Controls_win.h"

#include <commctrl.h>

#include <algorithm>

#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {
const char kViewClass[] = "TidewallView";
}

void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  done = InitCommonControlsEx(&controls) != FALSE;
}

void SetControlFont(HWND control, HFONT font) {
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  POINT origin = {0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT old;
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
  SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

TOffscreenPaint::TOffscreenPaint(HWND window, HDC target) : target_(target), dc_(CreateCompatibleDC(target)) {
  GetClientRect(window, &client_);
  bitmap_ = CreateCompatibleBitmap(target, std::max<LONG>(client_.right, 1), std::max<LONG>(client_.bottom, 1));
  oldBitmap_ = SelectObject(dc_, bitmap_);
}

TOffscreenPaint::~TOffscreenPaint() {
  BitBlt(target_, 0, 0, client_.right, client_.bottom, dc_, 0, 0, SRCCOPY);
  SelectObject(dc_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void ServePaint(HWND window, const std::function<void(HDC)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  paint(dc);
  EndPaint(window, &ps);
}

bool ServeSelfDrawn(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const std::function<void(HDC)>& paint, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT:
      ServePaint(window, paint);
      result = 0;
      return true;
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wParam));
      result = 0;
      return true;
    case WM_UPDATEUISTATE:
      InvalidateRect(window, nullptr, FALSE);
      result = DefWindowProcA(window, message, wParam, lParam);
      return true;
    default:
      return false;
  }
}

void TViewControl::RegisterClass(HINSTANCE instance) {
  RegisterWindowClass(instance, kViewClass, &TViewControl::WindowProc);
}

HWND TViewControl::Create(HWND parent, int id, const Style& style, int x, int y, int width, int height) {
  style_ = style;
  DWORD windowStyle = WS_CHILD | WS_VISIBLE;
  if (style.tabStop) windowStyle |= WS_TABSTOP;
  hwnd_ = CreateWindowExA(0, kViewClass, style.text.c_str(), windowStyle, x, y, width, height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), this);
  return hwnd_;
}

void TViewControl::SetText(const std::string& text) {
  style_.text = text;
  if (hwnd_) {
    SetWindowTextA(hwnd_, text.c_str());
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void TViewControl::SetFont(HFONT font) {
  if (style_.font == font) return;
  style_.font = font;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TViewControl::SetColor(COLORREF color) {
  if (style_.color == color) return;
  style_.color = color;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TViewControl::SetIcon(HICON icon) {
  if (style_.icon == icon) return;
  style_.icon = icon;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

SIZE TViewControl::TextExtent() const {
  SIZE size{};
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, style_.font ? style_.font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  DrawTextA(dc, style_.text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  size.cx = r.right;
  size.cy = r.bottom;
  return size;
}

LRESULT CALLBACK TViewControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TViewControl::hwnd_, &TViewControl::HandleMessage);
}

LRESULT TViewControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; ServeSelfDrawn(hwnd_, message, wParam, lParam, [this](HDC dc) { Paint(dc); }, result))
    return result;
  switch (message) {
    case WM_SETCURSOR:
      if (style_.handCursor && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove();
      return 0;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      SetCapture(hwnd_);
      if (style_.tabStop) SetFocus(hwnd_);
      if (OnMouseButton) OnMouseButton(true);
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPressed = pressed_;
      pressed_ = false;
      if (GetCapture() == hwnd_) ReleaseCapture();
      if (OnMouseButton) OnMouseButton(false);
      RECT r;
      GetClientRect(hwnd_, &r);
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (wasPressed && PtInRect(&r, p) && OnClick) OnClick();
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      return 0;
    case WM_GETDLGCODE:
      return style_.tabStop ? DLGC_WANTCHARS | DLGC_BUTTON : 0;
    case WM_KEYDOWN:
      if (style_.tabStop && (wParam == VK_RETURN || wParam == VK_SPACE)) {
        if (OnClick) OnClick();
        return 0;
      }
      break;
    case BM_CLICK:
      if (OnClick) OnClick();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETTEXT:
      style_.text = reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "";
      InvalidateRect(hwnd_, nullptr, FALSE);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void TViewControl::Paint(HDC target) {
  const TOffscreenPaint canvas(hwnd_, target);
  const HDC dc = canvas.Dc();
  RECT r = canvas.Client();
  PaintParentBackground(hwnd_, dc);
  if (style_.paint) {
    style_.paint(dc, r);
  } else if (style_.icon && !style_.textLeft) {
    const int size = style_.iconSize ? style_.iconSize : GetSystemMetrics(SM_CXICON);
    DrawIconEx(dc, (r.right - size) / 2, (r.bottom - size) / 2, style_.icon, size, size, 0, nullptr, DI_NORMAL);
  } else {
    if (style_.icon) {
      // The icon in a square at the left, the text after it.
      const int size = style_.iconSize ? style_.iconSize : GetSystemMetrics(SM_CXSMICON);
      DrawIconEx(dc, (r.bottom - size) / 2, (r.bottom - size) / 2, style_.icon, size, size, 0, nullptr, DI_NORMAL);
      r.left = style_.textLeft;
    }
    HGDIOBJ oldFont = SelectObject(dc, style_.font ? style_.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, style_.color);
    UINT format = style_.textFormat;
    if (SendMessageA(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    DrawTextA(dc, style_.text.c_str(), -1, &r, format);
    SelectObject(dc, oldFont);
  }
  if (GetFocus() == hwnd_ && !(SendMessageA(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) DrawFocusRect(dc, &r);
}

}  // namespace tw
