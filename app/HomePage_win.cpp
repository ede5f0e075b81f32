// The home page (page 10): the database values and the three link groups
// with their hover and press effects.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "app/HomePage_win.h"
#include "pagekit/ControlIds.h"
#include "pagekit/DataModuleMain_win.h"
#include "pagekit/IconCache_win.h"
#include "pagekit/Navigation.h"
#include "pagekit/art/Pictures.h"

namespace tw {
namespace {

constexpr COLORREF kSkyBlue = RGB(166, 202, 240);
constexpr COLORREF kPageBackground = RGB(239, 244, 252);

struct HomeLink {
  const char* caption;
  const char* explanation;
  int stockIcon;
  int libraryIndex;  // where the shell has no stock icons
};
constexpr HomeLink kHomeLinks[3] = {
    {"Scan && Remove Spyware", "Click to scan your computer for Spyware, Adware, Malware !", SIID_FIND, 24},
    {"Scan System Hijacker", "Click to scan for System hijack programs now !", SIID_DESKTOPPC, 17},
    {"Infection Defender", "Click to block future Spyware, Adware and Internet threats !", SIID_SHIELD, 100},
};

constexpr const char* kValueCaptions[3] = {"Database file last updated:", "Reference of infection definitions:",
                                           "Program version:"};

}  // namespace

std::vector<TStockIcon> THomePage::LinkIcons() {
  std::vector<TStockIcon> icons;
  for (const HomeLink& link : kHomeLinks) icons.push_back({link.stockIcon, link.libraryIndex});
  return icons;
}

THomePage::~THomePage() {
  for (HICON icon : {normalButton_, pressedButton_})
    if (icon) DestroyIcon(icon);
}

COLORREF THomePage::Background() const { return kPageBackground; }

TPageText THomePage::Text() {
  return FieldsText({{kValueCaptions[0], context_.DatabaseDateText()},
                     {kValueCaptions[1], context_.DefinitionCountText()},
                     {kValueCaptions[2], kProgramVersion}});
}

void THomePage::Shown() {
  // The values as the signature tables give them now.
  Label11_.SetText(context_.DefinitionCountText());
  Label12_.SetText(context_.DatabaseDateText());
}

void THomePage::CreateControls() {
  HWND parent = hwnd_;
  const TFonts& fonts = Fonts();
  // The values are the program's own light controls (the system's static
  // control costs several times as much to make); their captions are drawn
  // by the page.
  TViewControl::Style text;
  text.color = GetSysColor(COLOR_WINDOWTEXT);
  text.textFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  text.font = fonts.ui;
  text.text = "";
  Label12_.Create(parent, IDC_Label12, text, 0, 0, 0, 0);
  Label11_.Create(parent, IDC_Label11, text, 0, 0, 0, 0);
  text.text = kProgramVersion;
  Label13_.Create(parent, IDC_Label13, text, 0, 0, 0, 0);

  for (int i = 0; i < 3; ++i) {
    HomeGroup& group = groups_[i];
    TViewControl::Style link;
    link.text = kHomeLinks[i].caption;  // the control's name for the keyboard and readers
    link.color = kSkyBlue;
    link.handCursor = true;
    link.tabStop = true;
    link.paint = [this, i](HDC dc, const RECT& r) { PaintGroup(i, dc, r); };
    group.link.Create(parent, 0, link, 0, 0, 0, 0);
    group.link.OnMouseMove = [this, i] { HomeGroupMouseMove(i); };
    group.link.OnMouseButton = [this, i](bool down) { HomeGroupMouseButton(i, down); };
    group.link.OnClick = [this, i] { HomeGroupClick(i); };
    frame_.SetControlHint(group.link.Handle(), kHomeLinks[i].explanation);
  }
}

void THomePage::PaintGroup(int index, HDC dc, const RECT& r) {
  HomeGroup& group = groups_.at(index);
  // Taken at the first paint, after the start's first message: by then the
  // icon worker has read it.
  if (!group.icon)
    group.icon = SharedIcons().Icon({kHomeLinks[index].stockIcon, kHomeLinks[index].libraryIndex}, Scale(32));
  const TFonts& fonts = Fonts();
  // The buttons are drawn when first painted, the pressed look when a button
  // is first pressed.
  if (!normalButton_) normalButton_ = CreateIconFromPicture(DrawRoundButton(Scale(44), false));
  const HICON button = group.pressed && pressedButton_ ? pressedButton_ : normalButton_;
  if (button) DrawIconEx(dc, Scale(18), Scale(16), button, Scale(44), Scale(44), 0, nullptr, DI_NORMAL);
  if (group.icon) DrawIconEx(dc, Scale(76), Scale(22), group.icon, Scale(32), Scale(32), 0, nullptr, DI_NORMAL);
  SetBkMode(dc, TRANSPARENT);
  const int textLeft = Scale(124);
  const int textRight = std::max<int>(textLeft, r.right - Scale(12));
  HGDIOBJ old = SelectObject(dc, fonts.caption);
  SetTextColor(dc, group.link.Color());
  RECT caption{textLeft, Scale(8), textRight, Scale(42)};
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (SendMessageA(group.link.Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
  DrawTextA(dc, kHomeLinks[index].caption, -1, &caption, format);
  SelectObject(dc, fonts.ui);
  SetTextColor(dc, RGB(90, 90, 90));
  RECT line{textLeft, Scale(44), textRight, Scale(66)};
  DrawTextA(dc, kHomeLinks[index].explanation, -1, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
}

void THomePage::Layout(int width, int height) {
  const RECT r{0, 0, width, height};
  const int margin = Scale(20);
  // The value lines: captions in one column, values after the widest caption.
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, Fonts().bold);
  int captionWidth = 0;
  for (const char* caption : kValueCaptions) {
    SIZE size;
    GetTextExtentPoint32A(dc, caption, lstrlenA(caption), &size);
    captionWidth = std::max<int>(captionWidth, size.cx);
  }
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  const int lineHeight = metrics.tmHeight + Scale(6);
  HWND values[3] = {Label12_.Handle(), Label11_.Handle(), Label13_.Handle()};
  for (int i = 0; i < 3; ++i) {
    const int y = margin + i * lineHeight;
    captionRects_[i] = {margin, y, margin + captionWidth + Scale(4), y + lineHeight};
    MoveWindow(values[i], margin + captionWidth + Scale(12), y, std::max(0, static_cast<int>(r.right) - margin * 2 - captionWidth),
               lineHeight, TRUE);
  }

  const int boxTop = margin + 3 * lineHeight + Scale(14);
  const int rowHeight = Scale(84);
  const int boxHeight = std::min<int>(3 * rowHeight + Scale(24), r.bottom - boxTop - margin);
  const RECT box{margin, boxTop, r.right - margin, boxTop + std::max(boxHeight, Scale(60))};
  if (!EqualRect(&box, &box_)) {
    box_ = box;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  const int boxWidth = r.right - 2 * margin;
  for (int i = 0; i < 3; ++i) {
    const int y = boxTop + Scale(12) + i * rowHeight;
    MoveWindow(groups_[i].link.Handle(), margin + 1, y, std::max(0, boxWidth - 2), Scale(76), TRUE);
  }
}

void THomePage::PaintBackground(HDC dc) {
  // The page, the white box behind the links with its thin frame, and the
  // value lines' captions.
  RECT client;
  GetClientRect(hwnd_, &client);
  SetDCBrushColor(dc, kPageBackground);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  FillRect(dc, &box_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetDCBrushColor(dc, kSkyBlue);
  FrameRect(dc, &box_, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, Fonts().bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  for (int i = 0; i < 3; ++i) {
    RECT r = captionRects_[i];
    DrawTextA(dc, kValueCaptions[i], -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldFont);
}

bool THomePage::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      // The light controls on the page draw this behind themselves.
      PaintBackground(reinterpret_cast<HDC>(wParam));
      result = message == WM_ERASEBKGND ? 1 : 0;
      return true;
    case WM_MOUSEMOVE: {
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (PtInRect(&box_, at)) HomeBackgroundMouseMove();
      return false;
    }
    default:
      return false;
  }
}

void THomePage::HomeGroupMouseMove(int group) { groups_.at(group).link.SetColor(context_.HighlightColor); }

void THomePage::HomeBackgroundMouseMove() {
  for (HomeGroup& group : groups_) group.link.SetColor(kSkyBlue);
}

void THomePage::HomeGroupMouseButton(int group, bool down) {
  HomeGroup& g = groups_.at(group);
  if (down && !pressedButton_) pressedButton_ = CreateIconFromPicture(DrawRoundButton(Scale(44), true));
  g.pressed = down;
  if (g.link.Handle()) InvalidateRect(g.link.Handle(), nullptr, FALSE);
}

void THomePage::HomeGroupClick(int group) {
  switch (group) {
    case 0:
      frame_.ShowPage(kScanPage);
      break;
    case 1:
      // The hijack report's entry ends on its page.
      frame_.ShowPage(kHijackPage);
      frame_.RunPageAction(kHijackPage, PageAction::HijackScan);
      break;
    case 2:
      frame_.ShowPage(kImmunizerPage);
      frame_.RunPageAction(kImmunizerPage, PageAction::SpywareImmunizer);
      break;
    default:
      break;
  }
}

}  // namespace tw
