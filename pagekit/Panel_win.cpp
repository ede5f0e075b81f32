#include "pagekit/Panel_win.h"

#include "pagekit/ControlIds.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {
const char kPanelClass[] = "TPanel";
}

void TPanel::RegisterClass(HINSTANCE instance) { RegisterWindowClass(instance, kPanelClass, &TPanel::WindowProc); }

HWND TPanel::Create(HWND parent, int id, const Style& style, DWORD extraStyle) {
  style_ = style;
  brush_ = CreateSolidBrush(style.background);
  hwnd_ = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelClass, style.title.c_str(),
                          WS_CHILD | (style.clipChildren ? WS_CLIPCHILDREN : 0) | WS_CLIPSIBLINGS | extraStyle, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), this);
  return hwnd_;
}

void TPanel::SetBackground(COLORREF colour) {
  style_.background = colour;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(colour);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT CALLBACK TPanel::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TPanel::hwnd_, &TPanel::HandleMessage);
}

void TPanel::PaintBackground(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  if (style_.paint)
    style_.paint(dc, r);
  else
    FillRect(dc, &r, brush_);
  if (style_.border) {
    SetDCBrushColor(dc, RGB(166, 202, 240));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
  if (!style_.title.empty() && style_.titleHeight > 0) {
    const int margin = style_.titleHeight / 3;
    RECT band = {r.left + margin, r.top, r.right - margin, r.top + style_.titleHeight};
    HGDIOBJ old = SelectObject(dc, style_.titleFont ? style_.titleFont : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, style_.titleColor);
    DrawTextA(dc, style_.title.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    // A rule under the heading.
    RECT rule = {band.left, band.bottom - 2, band.right, band.bottom - 1};
    HBRUSH line = CreateSolidBrush(RGB(166, 202, 240));
    FillRect(dc, &rule, line);
    DeleteObject(line);
  }
}

LRESULT TPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      if (!style_.title.empty() || style_.border || style_.paint)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      if (OnResize) OnResize();
      return 0;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove();
      return 0;
    case WM_SETCURSOR: {
      POINT at{};
      if (LOWORD(lParam) == HTCLIENT && style_.handAt && GetCursorPos(&at) && ScreenToClient(hwnd_, &at) &&
          style_.handAt(at)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, style_.background);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(brush_);
    }
    case WM_COMMAND:
    case WM_NOTIFY:
      // On to the page or window that holds the panel.
      return SendMessageA(GetParent(hwnd_), message, wParam, lParam);
    case WM_DESTROY:
      if (brush_) DeleteObject(brush_);
      brush_ = nullptr;
      return 0;
    default:
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

HWND TPageControl::Create(HWND parent, int id, HFONT titleFont, int titleHeight) {
  TPanel::Style outer;
  outer.background = GetSysColor(COLOR_BTNFACE);
  hwnd_ = container_.Create(parent, id, outer, WS_VISIBLE);
  container_.OnResize = [this] { Resize(); };
  titleFont_ = titleFont;
  titleHeight_ = titleHeight;
  return hwnd_;
}

TPanel& TPageControl::PagePanel(int index) const {
  std::unique_ptr<TPanel>& page = pages_.at(static_cast<size_t>(index));
  if (!page) {
    TPanel::Style style;
    // The home and options pages lay out headings of their own.
    if (index != kHomePage && index != kOptionsPage) style.title = Pages()[index].title;
    style.titleFont = titleFont_;
    style.titleHeight = titleHeight_;
    page = std::make_unique<TPanel>();
    page->Create(hwnd_, IDC_TabSheet1 + index, style);
    RECT r{};
    GetClientRect(hwnd_, &r);
    MoveWindow(page->Handle(), 0, 0, r.right, r.bottom, FALSE);
  }
  return *page;
}

void TPageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= kPageCount || index == active_) return;
  const int previous = active_;
  active_ = index;
  ShowWindow(Page(index), SW_SHOW);
  if (previous >= 0) {
    // Focus inside the page that goes away would be lost with it.
    HWND focus = GetFocus();
    if (focus && IsChild(pages_[previous]->Handle(), focus)) SetFocus(GetParent(hwnd_));
    ShowWindow(pages_[previous]->Handle(), SW_HIDE);
  }
}

void TPageControl::Resize() {
  RECT r;
  GetClientRect(hwnd_, &r);
  for (auto& page : pages_)
    if (page) MoveWindow(page->Handle(), 0, 0, r.right, r.bottom, TRUE);
}

}  // namespace tw
