// The home page (page 10): the database values and the three link groups
// with their hover and press effects.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "app/ControlIds.h"
#include "app/art/Pictures.h"
#include "app/HomePage_win.h"
#include "app/DataModuleMain_win.h"
#include "app/IconCache_win.h"
#include "app/Navigation.h"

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
  SetWindowTextA(Label11_, context_.DefinitionCountText().c_str());
  SetWindowTextA(Label12_, context_.DatabaseDateText().c_str());
}

void THomePage::CreateControls() {
  HWND parent = hwnd_;
  const HINSTANCE instance = frame_.Instance();
  const TFonts& fonts = Fonts();
  for (int i = 0; i < 3; ++i) {
    valueCaptions_[i] =
        CreateWindowExA(0, "STATIC", kValueCaptions[i], WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                        parent, nullptr, instance, nullptr);
    SetControlFont(valueCaptions_[i], fonts.bold);
  }
  auto value = [&](int id, const char* text) {
    HWND label = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SetControlFont(label, fonts.ui);
    return label;
  };
  Label12_ = value(IDC_Label12, "");
  Label11_ = value(IDC_Label11, "");
  Label13_ = value(IDC_Label13, kProgramVersion);

  TPanel::Style box;
  box.background = RGB(255, 255, 255);
  box.border = true;
  box_.Create(parent, 0, box, WS_VISIBLE);
  box_.OnMouseMove = [this] { HomeBackgroundMouseMove(); };

  normalButton_ = CreateIconFromPicture(DrawRoundButton(Scale(44), false));
  pressedButton_ = CreateIconFromPicture(DrawRoundButton(Scale(44), true));
  for (int i = 0; i < 3; ++i) {
    HomeGroup& group = groups_[i];
    HICON homeIcon = SharedIcons().Icon({kHomeLinks[i].stockIcon, kHomeLinks[i].libraryIndex}, Scale(32));

    TViewControl::Style button;
    button.icon = normalButton_;
    button.iconSize = Scale(44);
    button.handCursor = true;
    group.button.Create(box_.Handle(), 0, button, 0, 0, 0, 0);

    TViewControl::Style icon;
    icon.icon = homeIcon;
    icon.iconSize = Scale(32);
    icon.handCursor = true;
    group.icon.Create(box_.Handle(), 0, icon, 0, 0, 0, 0);

    TViewControl::Style caption;
    caption.text = kHomeLinks[i].caption;
    caption.font = fonts.caption;
    caption.color = kSkyBlue;
    caption.handCursor = true;
    caption.tabStop = true;
    caption.textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    group.caption.Create(box_.Handle(), 0, caption, 0, 0, 0, 0);

    TViewControl::Style line;
    line.text = kHomeLinks[i].explanation;
    line.font = fonts.ui;
    line.color = RGB(90, 90, 90);
    line.handCursor = true;
    line.textFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    group.explanation.Create(box_.Handle(), 0, line, 0, 0, 0, 0);

    for (TViewControl* control : {&group.button, &group.icon, &group.caption, &group.explanation}) {
      control->OnMouseMove = [this, i] { HomeGroupMouseMove(i); };
      control->OnMouseButton = [this, i](bool down) { HomeGroupMouseButton(i, down); };
      control->OnClick = [this, i] { HomeGroupClick(i); };
      frame_.SetControlHint(control->Handle(), kHomeLinks[i].explanation);
    }
  }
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
  HWND values[3] = {Label12_, Label11_, Label13_};
  for (int i = 0; i < 3; ++i) {
    const int y = margin + i * lineHeight;
    MoveWindow(valueCaptions_[i], margin, y, captionWidth + Scale(4), lineHeight, TRUE);
    MoveWindow(values[i], margin + captionWidth + Scale(12), y, std::max(0, static_cast<int>(r.right) - margin * 2 - captionWidth),
               lineHeight, TRUE);
  }

  const int boxTop = margin + 3 * lineHeight + Scale(14);
  const int rowHeight = Scale(84);
  const int boxHeight = std::min<int>(3 * rowHeight + Scale(24), r.bottom - boxTop - margin);
  MoveWindow(box_.Handle(), margin, boxTop, r.right - 2 * margin, std::max(boxHeight, Scale(60)), TRUE);
  const int boxWidth = r.right - 2 * margin;
  for (int i = 0; i < 3; ++i) {
    HomeGroup& group = groups_[i];
    const int y = Scale(12) + i * rowHeight;
    MoveWindow(group.button.Handle(), Scale(16), y + Scale(14), Scale(48), Scale(48), TRUE);
    MoveWindow(group.icon.Handle(), Scale(74), y + Scale(20), Scale(36), Scale(36), TRUE);
    const int textLeft = Scale(124);
    const int textWidth = std::max(0, boxWidth - textLeft - Scale(12));
    MoveWindow(group.caption.Handle(), textLeft, y + Scale(8), textWidth, Scale(34), TRUE);
    MoveWindow(group.explanation.Handle(), textLeft, y + Scale(44), textWidth, Scale(22), TRUE);
  }
}

void THomePage::HomeGroupMouseMove(int group) { groups_.at(group).caption.SetColor(context_.HighlightColor); }

void THomePage::HomeBackgroundMouseMove() {
  for (HomeGroup& group : groups_) group.caption.SetColor(kSkyBlue);
}

void THomePage::HomeGroupMouseButton(int group, bool down) {
  HomeGroup& g = groups_.at(group);
  g.pressed = down;
  g.button.SetIcon(down ? pressedButton_ : normalButton_);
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
