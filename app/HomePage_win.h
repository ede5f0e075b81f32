#pragma once
// The home page (page 10): the database values and the three link groups
// ("Scan && Remove Spyware", "Scan System Hijacker", "Infection Defender")
// with their hover and press effects.
#include <windows.h>

#include <array>

#include "app/Controls_win.h"
#include "app/Page_win.h"
#include "app/Panel_win.h"

namespace tw {

class THomePage final : public TPage {
 public:
  THomePage(TAppContext& context, TWinFrame& frame, int index) : TPage(context, frame, index) {}
  ~THomePage() override;

  bool OwnHeading() const override { return true; }
  void Shown() override;
  TPageText Text() override;

  // Group 0 scan, 1 hijack scan, 2 immunizer.
  void HomeGroupMouseMove(int group);
  void HomeBackgroundMouseMove();
  void HomeGroupMouseButton(int group, bool down);
  void HomeGroupClick(int group);

  COLORREF CaptionColor(int group) const { return groups_.at(group).caption.Color(); }
  bool ButtonPressed(int group) const { return groups_.at(group).pressed; }
  HWND Value(int id) const { return GetDlgItem(hwnd_, id); }

 private:
  struct HomeGroup {
    TViewControl button, icon, caption, explanation;
    bool pressed = false;
  };

  void CreateControls() override;
  void Layout(int width, int height) override;
  COLORREF Background() const override;

  TPanel box_;
  std::array<HomeGroup, 3> groups_;
  HWND valueCaptions_[3] = {};
  HWND Label11_ = nullptr, Label12_ = nullptr, Label13_ = nullptr;
  HICON normalButton_ = nullptr, pressedButton_ = nullptr;
};

}  // namespace tw
