#pragma once
// The "Browser Settings" page: the browser's pages, caption, search bar,
// download folder and version in the "General" group, each box with its
// button, and "Restore Settings" / "Save Settings". TBrowserSettings holds
// the boxes; the edit controls mirror it.
#include <windows.h>

#include <array>

#include "browser/BrowserSettings.h"
#include "pagekit/Page_win.h"
#include "pagekit/Panel_win.h"

namespace tw {

class TBrowserSettingsPage final : public TPage {
 public:
  TBrowserSettingsPage(TAppContext& context, TWinFrame& frame, int index);

  // The navigation item reads the settings afresh every time.
  void Enter() override;
  void Refresh() override;
  TPageText Text() override { return settings_.Text(); }

  TBrowserSettings& Settings() { return settings_; }
  HWND Edit(BrowserBox box) const { return edits_[static_cast<int>(box)]; }
  // A box's side button (none for the version), "Restore Settings" or "Save Settings".
  HWND SideButton(BrowserBox box) const { return sideButtons_[static_cast<int>(box)]; }
  HWND RestoreButton() const { return restore_; }
  HWND SaveButton() const { return save_; }

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  // The edit controls show the boxes' texts.
  void ShowBoxes();

  TBrowserSettings settings_;
  // Holds the group and the buttons: a group box paints no background of its
  // own, so its parent must not clip it out.
  TPanel panel_;
  HWND group_ = nullptr, restore_ = nullptr, save_ = nullptr;
  std::array<HWND, kBrowserBoxCount> labels_{}, edits_{}, sideButtons_{};
  // Set while the page itself puts text into the edits.
  bool showing_ = false;
};

}  // namespace tw
