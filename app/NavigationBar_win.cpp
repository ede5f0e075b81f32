#include "app/NavigationBar_win.h"

#include <functional>

#include <windowsx.h>

#include <algorithm>

#include "pagekit/Controls_win.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {

const char kGroupBarClass[] = "TRzGroupBar";

void FillGradient(HDC dc, const RECT& r, COLORREF from, COLORREF to) {
  TRIVERTEX v[2] = {
      {r.left, r.top, static_cast<COLOR16>(GetRValue(from) << 8), static_cast<COLOR16>(GetGValue(from) << 8),
       static_cast<COLOR16>(GetBValue(from) << 8), 0},
      {r.right, r.bottom, static_cast<COLOR16>(GetRValue(to) << 8), static_cast<COLOR16>(GetGValue(to) << 8),
       static_cast<COLOR16>(GetBValue(to) << 8), 0}};
  GRADIENT_RECT g = {0, 1};
  GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
}

}  // namespace

void TRzGroupBar::RegisterClass(HINSTANCE instance) {
  RegisterWindowClass(instance, kGroupBarClass, &TRzGroupBar::WindowProc, CS_DBLCLKS);
}

HWND TRzGroupBar::Create(HWND parent, int id, IconSource icons, int dpi) {
  icons_ = std::move(icons);
  dpi_ = dpi;
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA font = metrics.lfMessageFont;
  itemFont_ = CreateFontIndirectA(&font);
  font.lfUnderline = TRUE;
  hotFont_ = CreateFontIndirectA(&font);
  font.lfUnderline = FALSE;
  font.lfWeight = FW_BOLD;
  captionFont_ = CreateFontIndirectA(&font);
  font.lfWeight = FW_SEMIBOLD;
  font.lfHeight = font.lfHeight * 9 / 10;
  narrowCaptionFont_ = CreateFontIndirectA(&font);
  hwnd_ = CreateWindowExA(0, kGroupBarClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), this);
  return hwnd_;
}

void TRzGroupBar::CreateTooltip(LPARAM firstMove) {
  // Made when the mouse first comes over the bar: a window of its own that
  // the start of the program need not wait for.
  EnsureCommonControls();
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, nullptr,
                             nullptr);
  if (!tooltip_) return;
  SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(320));
  UpdateTooltips();
  // The move that made it reaches it as the later ones do.
  MSG move{hwnd_, WM_MOUSEMOVE, 0, firstMove, 0, {}};
  SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

void TRzGroupBar::SetGroups(std::vector<NavigationGroup> groups) {
  groups_ = std::move(groups);
  opened_.assign(groups_.size(), true);
  // The pictures are taken at the first paint, which comes after the
  // start's first message: by then the icon worker has read them.
  Layout();
}

void TRzGroupBar::SetColors(const GroupBarColors& colors) {
  colors_ = colors;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TRzGroupBar::SetGroupOpened(size_t group, bool opened) {
  if (group >= groups_.size() || (!opened && !groups_[group].canClose)) return;
  opened_[group] = opened;
  Layout();
}

LRESULT CALLBACK TRzGroupBar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TRzGroupBar::hwnd_, &TRzGroupBar::HandleMessage);
}

void TRzGroupBar::Layout() {
  if (!hwnd_) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  GetScrollInfo(hwnd_, SB_VERT, &si);
  const int margin = Scale(8), side = Scale(6), captionHeight = Scale(24), itemHeight = Scale(20), pad = Scale(4);
  slots_.clear();
  int y = margin;
  for (size_t g = 0; g < groups_.size(); ++g) {
    slots_.push_back({g, -1, {side, y, client.right - side, y + captionHeight}});
    y += captionHeight;
    if (opened_[g]) {
      y += pad;
      for (size_t i = 0; i < groups_[g].items.size(); ++i) {
        slots_.push_back({g, static_cast<int>(i), {side, y, client.right - side, y + itemHeight}});
        y += itemHeight;
      }
      y += pad;
    }
    y += margin;
  }
  // The content scrolls when the window is too low for every group.
  const int contentHeight = y;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = contentHeight - 1;
  si.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 0));
  si.nPos = std::clamp(si.nPos, 0, std::max(0, contentHeight - static_cast<int>(client.bottom)));
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  for (Slot& s : slots_) OffsetRect(&s.rect, 0, -si.nPos);
  if (focus_ >= static_cast<int>(slots_.size())) focus_ = static_cast<int>(slots_.size()) - 1;
  hot_ = -1;
  UpdateTooltips();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TRzGroupBar::UpdateTooltips() {
  if (!tooltip_) return;
  for (int i = 0; i < tooltipCount_; ++i) {
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd_;
    info.uId = static_cast<UINT_PTR>(i);
    SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  tooltipCount_ = 0;
  for (const Slot& s : slots_) {
    if (s.item < 0) continue;
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = hwnd_;
    info.uId = static_cast<UINT_PTR>(tooltipCount_++);
    info.rect = s.rect;
    info.lpszText = const_cast<char*>(groups_[s.group].items[s.item].hint.c_str());
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
}

int TRzGroupBar::SlotAt(POINT p) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (PtInRect(&slots_[i].rect, p)) return static_cast<int>(i);
  return -1;
}

void TRzGroupBar::Activate(int slot) {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
  const Slot s = slots_[slot];
  if (s.item < 0) {
    SetGroupOpened(s.group, !opened_[s.group]);
    return;
  }
  const int command = groups_[s.group].items[s.item].command;
  SendMessageA(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(hwnd_));
}

void TRzGroupBar::MoveFocus(int delta) {
  if (slots_.empty()) return;
  focus_ = std::clamp(focus_ + delta, 0, static_cast<int>(slots_.size()) - 1);
  // Keep the focused line in view.
  RECT client;
  GetClientRect(hwnd_, &client);
  const RECT& r = slots_[focus_].rect;
  int scroll = 0;
  if (r.top < 0) scroll = r.top - Scale(10);
  if (r.bottom > client.bottom) scroll = r.bottom - client.bottom + Scale(10);
  if (scroll) {
    SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
    GetScrollInfo(hwnd_, SB_VERT, &si);
    si.nPos += scroll;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    Layout();
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT TRzGroupBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; ServeSelfDrawn(hwnd_, message, wParam, lParam, [this](HDC dc) { Paint(dc); }, result))
    return result;
  switch (message) {
    case WM_DESTROY:
      for (HFONT& font : {std::ref(itemFont_), std::ref(hotFont_), std::ref(captionFont_), std::ref(narrowCaptionFont_)}) {
        if (font) DeleteObject(font);
        font = nullptr;
      }
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_MOUSEMOVE: {
      if (!tooltip_) CreateTooltip(lParam);
      const int slot = SlotAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (slot != hot_) {
        hot_ = slot;
        InvalidateRect(hwnd_, nullptr, FALSE);
      }
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&track);
      }
      if (OnHint) {
        const bool item = hot_ >= 0 && slots_[hot_].item >= 0;
        OnHint(item ? groups_[slots_[hot_].group].items[slots_[hot_].item].hint : std::string());
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      hot_ = -1;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && hot_ >= 0) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      const int slot = SlotAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (slot >= 0) {
        focus_ = slot;
        Activate(slot);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      si.nPos += lines * Scale(22);
      SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
      Layout();
      return 0;
    }
    case WM_VSCROLL: {
      SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
      GetScrollInfo(hwnd_, SB_VERT, &si);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: si.nPos -= Scale(22); break;
        case SB_LINEDOWN: si.nPos += Scale(22); break;
        case SB_PAGEUP: si.nPos -= static_cast<int>(si.nPage); break;
        case SB_PAGEDOWN: si.nPos += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: si.nPos = si.nTrackPos; break;
        default: break;
      }
      si.fMask = SIF_POS;
      SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
      Layout();
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      if (focus_ < 0 && !slots_.empty()) focus_ = 0;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP: MoveFocus(-1); return 0;
        case VK_DOWN: MoveFocus(+1); return 0;
        case VK_HOME: MoveFocus(-static_cast<int>(slots_.size())); return 0;
        case VK_END: MoveFocus(static_cast<int>(slots_.size())); return 0;
        case VK_LEFT:
        case VK_RIGHT:
          if (focus_ >= 0) {
            const size_t group = slots_[focus_].group;
            SetGroupOpened(group, wParam == VK_RIGHT);
            // Keep the focus on the group's caption.
            for (size_t i = 0; i < slots_.size(); ++i)
              if (slots_[i].group == group && slots_[i].item < 0) focus_ = static_cast<int>(i);
            InvalidateRect(hwnd_, nullptr, FALSE);
          }
          return 0;
        case VK_RETURN:
        case VK_SPACE:
          Activate(focus_);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void TRzGroupBar::Paint(HDC target) {
  const TOffscreenPaint canvas(hwnd_, target);
  const HDC dc = canvas.Dc();
  const RECT& client = canvas.Client();
  HBRUSH bar = CreateSolidBrush(colors_.bar);
  FillRect(dc, &client, bar);
  DeleteObject(bar);

  // Each group's body: the items' background below its caption.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].item != -1 || !opened_[slots_[i].group]) continue;
    RECT body = slots_[i].rect;
    body.top = body.bottom;
    size_t j = i + 1;
    while (j < slots_.size() && slots_[j].item >= 0) body.bottom = slots_[j++].rect.bottom;
    body.bottom += Scale(4);
    HBRUSH fill = CreateSolidBrush(colors_.groupBody);
    FillRect(dc, &body, fill);
    DeleteObject(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, body.left, body.top - 1, body.right, body.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  SetBkMode(dc, TRANSPARENT);
  for (const Slot& s : slots_) {
    if (s.item < 0)
      PaintCaption(dc, s);
    else
      PaintItem(dc, s);
  }
  const bool showFocus = !(SendMessageA(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
  if (GetFocus() == hwnd_ && focus_ >= 0 && focus_ < static_cast<int>(slots_.size()) && showFocus) {
    RECT r = slots_[focus_].rect;
    InflateRect(&r, -2, -1);
    DrawFocusRect(dc, &r);
  }
}

void TRzGroupBar::PaintCaption(HDC dc, const Slot& slot) {
  const NavigationGroup& group = groups_[slot.group];
  RECT r = slot.rect;
  // A caption band with rounded top corners, white fading into the body colour.
  HRGN round = CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + Scale(8), Scale(7), Scale(7));
  HRGN band = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  CombineRgn(round, round, band, RGN_AND);
  SelectClipRgn(dc, round);
  FillGradient(dc, r, colors_.captionStart, colors_.groupBody);
  SelectClipRgn(dc, nullptr);
  DeleteObject(round);
  DeleteObject(band);

  const bool hot = static_cast<int>(&slot - slots_.data()) == hot_;
  HGDIOBJ oldFont = SelectObject(dc, captionFont_);
  SetTextColor(dc, hot ? colors_.hotFont : colors_.itemFont);
  RECT text = r;
  text.left += Scale(8);
  text.right -= group.canClose ? Scale(26) : Scale(4);
  SIZE extent{};
  GetTextExtentPoint32A(dc, group.caption, lstrlenA(group.caption), &extent);
  if (extent.cx > text.right - text.left) SelectObject(dc, narrowCaptionFont_);
  DrawTextA(dc, group.caption, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);

  if (!group.canClose) return;
  // The open/close button: a circle with a double chevron.
  const int d = Scale(17);
  const int cx = r.right - Scale(5) - d / 2, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(1)), hot ? colors_.hotFont : colors_.itemFont);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HBRUSH fill = CreateSolidBrush(RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  Ellipse(dc, cx - d / 2, cy - d / 2, cx + d / 2 + 1, cy + d / 2 + 1);
  // Two chevrons: pointing up while the group is open (a click closes it), down while closed.
  const int w = Scale(3);
  const int tip = opened_[slot.group] ? -w / 2 - 1 : w / 2 + 1;
  for (const int y : {cy - Scale(2), cy + Scale(2)}) {
    POINT pts[3] = {{cx - w, y - tip}, {cx, y + tip}, {cx + w + 1, y - tip - (tip > 0 ? 1 : -1)}};
    Polyline(dc, pts, 3);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(fill);
  DeleteObject(pen);
}

void TRzGroupBar::PaintItem(HDC dc, const Slot& slot) {
  const NavigationItem& item = groups_[slot.group].items[slot.item];
  const bool hot = static_cast<int>(&slot - slots_.data()) == hot_;
  RECT r = slot.rect;
  const int iconSize = Scale(16);
  if (HICON icon = icons_ ? icons_(item.imageIndex) : nullptr)
    DrawIconEx(dc, r.left + Scale(8), (r.top + r.bottom - iconSize) / 2, icon, iconSize, iconSize, 0, nullptr,
               DI_NORMAL);
  HGDIOBJ oldFont = SelectObject(dc, hot ? hotFont_ : itemFont_);
  SetTextColor(dc, hot ? colors_.hotFont : colors_.itemFont);
  RECT text = r;
  text.left += Scale(8) + iconSize + Scale(6);
  DrawTextA(dc, item.caption, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
}

}  // namespace tw
