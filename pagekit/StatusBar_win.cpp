#include "pagekit/StatusBar_win.h"

#include <algorithm>

#include "pagekit/Controls_win.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {
const char kStatusBarClass[] = "TStatusBar";
}

void TStatusBar::RegisterClass(HINSTANCE instance) {
  RegisterWindowClass(instance, kStatusBarClass, &TStatusBar::WindowProc, CS_HREDRAW | CS_VREDRAW,
                      GetSysColorBrush(COLOR_BTNFACE));
}

HWND TStatusBar::Create(HWND parent, int id, HFONT font) {
  font_ = font;
  hwnd_ = CreateWindowExA(0, kStatusBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), this);
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  // Room for the text and the parts' frames, never lower than the grip.
  height_ = std::max<int>(metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE) + 5, GetSystemMetrics(SM_CYHSCROLL));
  return hwnd_;
}

void TStatusBar::SetParts(std::vector<int> rightEdges) {
  if (rightEdges.empty()) rightEdges.push_back(-1);
  if (rightEdges == edges_) return;
  edges_ = std::move(rightEdges);
  texts_.resize(edges_.size());
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TStatusBar::SetText(size_t part, const std::string& text) {
  if (part >= texts_.size() || texts_[part] == text) return;
  texts_[part] = text;
  if (!hwnd_) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  const RECT r = PartRect(part, client);
  InvalidateRect(hwnd_, &r, TRUE);
}

std::string TStatusBar::Text(size_t part) const { return part < texts_.size() ? texts_[part] : std::string(); }

RECT TStatusBar::PartRect(size_t part, const RECT& client) const {
  const int left = part == 0 ? 0 : std::min<int>(edges_[part - 1] < 0 ? client.right : edges_[part - 1], client.right);
  const int right = edges_[part] < 0 ? client.right : std::min<int>(edges_[part], client.right);
  return {left, client.top, std::max(left, right), client.bottom};
}

bool TStatusBar::ShowsGrip() const {
  HWND top = GetAncestor(hwnd_, GA_ROOT);
  return top && !IsZoomed(top) && (GetWindowLongPtrA(top, GWL_STYLE) & WS_THICKFRAME);
}

RECT TStatusBar::GripRect() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int size = GetSystemMetrics(SM_CXVSCROLL);
  return {client.right - size, client.bottom - size, client.right, client.bottom};
}

void TStatusBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const int pad = GetSystemMetrics(SM_CXEDGE) * 2;
  for (size_t part = 0; part < edges_.size(); ++part) {
    RECT r = PartRect(part, client);
    if (part + 1 < edges_.size()) {
      // The line that ends a part.
      RECT line{r.right - 2, r.top + 2, r.right, r.bottom - 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    }
    std::string text = texts_[part];
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (!text.empty() && text.front() == '\t') {
      text.erase(0, 1);
      format |= DT_CENTER;
    }
    r.left += pad;
    r.right -= pad;
    if (part + 1 == edges_.size() && ShowsGrip()) r.right = std::min<LONG>(r.right, GripRect().left);
    DrawTextA(dc, text.c_str(), -1, &r, format);
  }
  SelectObject(dc, old);
  if (ShowsGrip()) {
    RECT grip = GripRect();
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

LRESULT CALLBACK TStatusBar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TStatusBar::hwnd_, &TStatusBar::HandleMessage);
}

LRESULT TStatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      ServePaint(hwnd_, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_NCHITTEST: {
      // The grip sizes the window it belongs to.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(hwnd_, &at);
      const RECT grip = GripRect();
      if (ShowsGrip() && PtInRect(&grip, at)) return HTBOTTOMRIGHT;
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
    case WM_SETCURSOR:
      if ((message == WM_NCLBUTTONDOWN ? wParam : LOWORD(lParam)) == HTBOTTOMRIGHT) {
        HWND top = GetAncestor(hwnd_, GA_ROOT);
        if (message == WM_SETCURSOR) {
          SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
          return TRUE;
        }
        return SendMessageA(top, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, lParam);
      }
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    default:
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

}  // namespace tw
