#pragma once
// The home page (page 10): the database values and the three link groups
// ("Scan && Remove Spyware", "Scan System Hijacker", "Infection Defender")
// with their hover and press effects.
#include <windows.h>

#include <array>
#include <vector>

#include "pagekit/Controls_win.h"
#include "pagekit/IconCache_win.h"
#include "pagekit/Page_win.h"

namespace tw {

class THomePage final : public TPage {
 public:
  THomePage(TAppContext& context, TWinFrame& frame, int index) : TPage(context, frame, index) {}
  ~THomePage() override;

  // The system pictures of the three links, shown at 32 pixels (scaled).
  static std::vector<TStockIcon> LinkIcons();

  bool OwnHeading() const override { return true; }
  void Shown() override;
  TPageText Text() override;

  // Group 0 scan, 1 hijack scan, 2 immunizer.
  void HomeGroupMouseMove(int group);
  void HomeBackgroundMouseMove();
  void HomeGroupMouseButton(int group, bool down);
  void HomeGroupClick(int group);

  COLORREF CaptionColor(int group) const { return groups_.at(group).link.Color(); }
  bool ButtonPressed(int group) const { return groups_.at(group).pressed; }
  HWND Value(int id) const { return GetDlgItem(hwnd_, id); }

 private:
  // A link group is one control that draws its round button, its picture,
  // its caption (in the control's colour) and its explanation line.
  struct HomeGroup {
    TViewControl link;
    HICON icon = nullptr;  // owned by the shared icons
    bool pressed = false;
  };

  void CreateControls() override;
  void PaintGroup(int group, HDC dc, const RECT& r);
  void Layout(int width, int height) override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  COLORREF Background() const override;

  void PaintBackground(HDC dc);

  RECT box_{};  // the white box behind the links
  std::array<HomeGroup, 3> groups_;
  // The value lines' captions are drawn by the page, in these places.
  std::array<RECT, 3> captionRects_{};
  TViewControl Label11_, Label12_, Label13_;
  HICON normalButton_ = nullptr, pressedButton_ = nullptr;
};

}  // namespace tw
