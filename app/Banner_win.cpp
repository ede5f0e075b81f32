// The banner across the top of the main window: the product name, the logo
// and the two links ("Live Update", "Help") kept at the right edge.
#include <windows.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "app/MainWindow_win.h"
#include "pagekit/ControlIds.h"

namespace tw {
namespace {

constexpr COLORREF kSkyBlue = RGB(166, 202, 240);
constexpr COLORREF kBannerBlue = RGB(49, 106, 197);

void PaintBannerPicture(HDC dc, const RECT& r) {
  // Deep blue on the left fading to sky blue, with two soft swells drawn over it.
  TRIVERTEX v[2] = {{r.left, r.top, static_cast<COLOR16>(GetRValue(kBannerBlue) << 8),
                     static_cast<COLOR16>(GetGValue(kBannerBlue) << 8),
                     static_cast<COLOR16>(GetBValue(kBannerBlue) << 8), 0},
                    {r.right, r.bottom, static_cast<COLOR16>(GetRValue(kSkyBlue) << 8),
                     static_cast<COLOR16>(GetGValue(kSkyBlue) << 8), static_cast<COLOR16>(GetBValue(kSkyBlue) << 8), 0}};
  GRADIENT_RECT g = {0, 1};
  GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
  const int h = r.bottom - r.top;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(120, 170, 235));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int line = 0; line < 2; ++line) {
    const int base = r.top + h * (line ? 78 : 64) / 100;
    MoveToEx(dc, r.left, base, nullptr);
    for (int x = r.left; x <= r.right; x += 4) {
      const double t = static_cast<double>(x) / std::max<LONG>(r.right, 1);
      LineTo(dc, x, base - static_cast<int>(h * 0.08 * std::sin(t * 9.0 + line * 1.7)));
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
  RECT bottom = {r.left, r.bottom - 1, r.right, r.bottom};
  HBRUSH edge = CreateSolidBrush(RGB(40, 84, 160));
  FillRect(dc, &bottom, edge);
  DeleteObject(edge);
}

}  // namespace

const TStockIcon TForm1::kBannerIcons[2] = {{SIID_WORLD, 15}, {SIID_HELP, 25}};

void TForm1::CreateBanner() {
  // The logo and the product name are drawn with the picture: controls of
  // their own would cost more to make than they give.
  TPanel::Style style;
  style.background = kBannerBlue;
  style.paint = [this](HDC dc, const RECT& r) {
    PaintBannerPicture(dc, r);
    // The logo: 40 pixels, centred in a 42-pixel square at (16, 17).
    const int inset = (Scale(42) - Scale(40)) / 2;
    DrawIconEx(dc, Scale(16) + inset, Scale(17) + inset, services_.dataModule.ProgramIconLarge(), Scale(40), Scale(40), 0,
               nullptr, DI_NORMAL);
    RECT name = BannerNameRect();
    HGDIOBJ old = SelectObject(dc, bannerFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextA(dc, "Tidewall", -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
  };
  style.handAt = [this](POINT at) {
    const RECT name = BannerNameRect();
    return PtInRect(&name, at) != FALSE;
  };
  banner_.Create(hwnd_, IDC_Banner, style, WS_VISIBLE);
  // Over the picture itself both links are bold without underline.
  banner_.OnMouseMove = [this] { BannerPictureMouseMove(); };
  HWND banner = banner_.Handle();

  // Each link is one control: its picture in an 18-pixel square, then its caption.
  TViewControl::Style link;
  link.font = bannerLinkFont_;
  link.color = RGB(255, 255, 255);
  link.handCursor = true;
  link.tabStop = true;
  link.iconSize = Scale(16);
  link.textLeft = Scale(20);
  // The pictures come with the start's values (TakeBannerIcons): taken now,
  // they would wait for the icon worker.
  link.text = "Live &Update";
  Label14_.Create(banner, IDC_Label14, link, 0, 0, Scale(124), Scale(18));
  link.text = "&Help";
  Label23_.Create(banner, IDC_Label23, link, 0, 0, Scale(124), Scale(18));

  Label14_.OnClick = [this] { Label14Click(); };
  Label23_.OnClick = [this] { Label23Click(); };
  Label14_.OnMouseMove = [this] { BannerLinkMouseMove(0); };
  Label23_.OnMouseMove = [this] { BannerLinkMouseMove(1); };
  SetControlHint(Label14_.Handle(), "Check for the newest definitions.");
  SetControlHint(Label23_.Handle(), "Help and support.");
}

void TForm1::TakeBannerIcons() {
  Label14_.SetIcon(services_.dataModule.Icon(kBannerIcons[0], Scale(16)));
  Label23_.SetIcon(services_.dataModule.Icon(kBannerIcons[1], Scale(16)));
}

RECT TForm1::BannerNameRect() const { return {Scale(66), Scale(20), Scale(66 + 160), Scale(20 + 36)}; }

void TForm1::LayoutBanner() {
  RECT r;
  GetClientRect(hwnd_, &r);
  const int width = r.right;
  // Kept at the right edge: pictures at width - 130, captions at width - 110.
  const int x = width - Scale(130);
  MoveWindow(Label14_.Handle(), x, Scale(17), Scale(20 + 104), Scale(18), TRUE);
  MoveWindow(Label23_.Handle(), x, Scale(41), Scale(20 + 104), Scale(18), TRUE);
}

void TForm1::BannerLinkMouseMove(int link) {
  (link == 0 ? Label14_ : Label23_).SetFont(bannerLinkHotFont_);
}

void TForm1::BannerPictureMouseMove() {
  Label14_.SetFont(bannerLinkFont_);
  Label23_.SetFont(bannerLinkFont_);
}

void TForm1::Label14Click() { OpenOutsideProgram(kUpdaterFile, kUpdaterName); }
void TForm1::Label23Click() { PopupPM1(); }

void TForm1::PopupPM1() {
  POINT p;
  GetCursorPos(&p);
  // From the keyboard the mouse may be anywhere: open under the link then.
  if (GetFocus() == Label23_.Handle()) {
    RECT r;
    GetWindowRect(Label23_.Handle(), &r);
    p = {r.left, r.bottom};
  }
  CreateMenus();
  const UINT command = TrackPopupMenu(PM1_, TPM_RETURNCMD | TPM_LEFTBUTTON, p.x, p.y, 0, hwnd_, nullptr);
  if (command) HandleCommand(static_cast<int>(command));
}

}  // namespace tw
