#include "browser/BrowserSettingsPage_win.h"

#include <algorithm>

#include "pagekit/Shield_win.h"

namespace tw {

namespace {

// Control ids within the page.
enum : int {
  // The bases must lie at least kBrowserBoxCount apart. DownloadPath is box 8, so its edit is 108
  // and its side button 208.
  kEditBase = 100,         // + box
  kSideButtonBase = 200,   // + box
  kRestoreId = 300,
  kSaveId = 301,
};

// The caption of each box's side button; null for none.
const char* SideButtonCaption(BrowserBox box) {
  // The captions must agree with the branches in Command: "Clear" and "Customize..." have their
  // own calls there, and both "Use" captions lead to UseDefault.
  switch (box) {
    case BrowserBox::Caption:
    case BrowserBox::SearchBar: return "Clear";
    case BrowserBox::HomePage: return "Use Blank";
    case BrowserBox::DefaultPage:
    case BrowserBox::SearchPage:
    case BrowserBox::DefaultSearchPage:
    case BrowserBox::LocalPage: return "Use Default";
    case BrowserBox::DownloadPath: return "Customize...";
    default: return nullptr;
  }
}

std::string WindowText(HWND window) {
  // The extra character is room for the terminating zero. For "abc" the buffer has 4 characters,
  // GetWindowTextA returns 3, and the resize cuts the zero off again.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

TBrowserSettingsPage::TBrowserSettingsPage(TAppContext& context, TWinFrame& frame, int index)
    : TPage(context, frame, index), settings_(context) {}

void TBrowserSettingsPage::Enter() {
  Refresh();
  filled_ = true;
  frame_.ShowPage(index_);
}

void TBrowserSettingsPage::Refresh() {
  settings_.Read();
  ShowBoxes();
}

void TBrowserSettingsPage::CreateControls() {
  TPanel::Style style;
  style.background = Background();
  style.clipChildren = false;
  HWND panel = panel_.Create(hwnd_, -1, style, WS_VISIBLE);
  group_ = AddControl("BUTTON", "General", BS_GROUPBOX, -1, panel);
  for (int i = 0; i < kBrowserBoxCount; ++i) {
    const auto box = static_cast<BrowserBox>(i);
    labels_[i] = AddControl("STATIC", TBrowserSettings::Label(box), SS_LEFT | SS_CENTERIMAGE, -1, panel);
    edits_[i] = AddControl("EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEditBase + i, panel);
    if (const char* caption = SideButtonCaption(box))
      sideButtons_[i] = AddControl("BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, kSideButtonBase + i, panel);
  }
  restore_ = AddControl("BUTTON", "Restore Settings", BS_PUSHBUTTON | WS_TABSTOP, kRestoreId, panel);
  save_ = AddControl("BUTTON", "Save Settings", BS_PUSHBUTTON | WS_TABSTOP, kSaveId, panel);
  if (ShowsShield("Save Settings")) ShowShieldOnButton(save_);
  frame_.SetControlHint(restore_, "Undo changes.");
  frame_.SetControlHint(save_, "Save current settings.");
  ShowBoxes();
}

void TBrowserSettingsPage::Layout(int width, int height) {
  MoveWindow(panel_.Handle(), 0, 0, width, height, TRUE);
  const int margin = Scale(12), row = Scale(30), labelWidth = Scale(130), buttonWidth = Scale(96);
  // The lower limit wins over the window's width. If Scale changes nothing, a width of 1000 gives
  // 760, and a width of 300 gives 420, which runs past the right edge.
  const int groupWidth = std::max(Scale(420), std::min(width - 2 * margin, Scale(760)));
  const int groupHeight = Scale(28) + kBrowserBoxCount * row;
  MoveWindow(group_, margin, margin, groupWidth, groupHeight, TRUE);
  const int left = margin + Scale(12), right = margin + groupWidth - Scale(12);
  // Room for a side button is kept in the version's row too, so all edits end at the same place.
  const int editLeft = left + labelWidth, editRight = right - buttonWidth - Scale(8);
  for (int i = 0; i < kBrowserBoxCount; ++i) {
    const int top = margin + Scale(24) + i * row;
    MoveWindow(labels_[i], left, top, labelWidth, Scale(22), TRUE);
    MoveWindow(edits_[i], editLeft, top, editRight - editLeft, Scale(22), TRUE);
    if (sideButtons_[i]) MoveWindow(sideButtons_[i], right - buttonWidth, top - Scale(1), buttonWidth, Scale(24), TRUE);
  }
  // In a low window the buttons move up over the group to stay visible. With unscaled numbers they
  // want to be at 322; a height of 300 puts them at 268, and the inner limit keeps them from going
  // above 0.
  const int buttonsTop = std::min(margin + groupHeight + Scale(12), std::max(0, height - Scale(32)));
  const int wide = Scale(120);
  MoveWindow(save_, margin + groupWidth - wide, buttonsTop, wide, Scale(26), TRUE);
  MoveWindow(restore_, margin + groupWidth - 2 * wide - Scale(8), buttonsTop, wide, Scale(26), TRUE);
}

void TBrowserSettingsPage::ShowBoxes() {
  if (!Built()) return;
  showing_ = true;
  for (int i = 0; i < kBrowserBoxCount; ++i) {
    const TBrowserBox& box = settings_.Box(static_cast<BrowserBox>(i));
    if (WindowText(edits_[i]) != box.Text) SetWindowTextA(edits_[i], box.Text.c_str());
  }
  showing_ = false;
  // The home page box shows what was read when the mouse rests on it.
  frame_.SetControlHint(Edit(BrowserBox::HomePage), settings_.Box(BrowserBox::HomePage).Hint);
  // The machine's boxes tell what the other registry view holds, where it differs.
  for (const BrowserBox box : {BrowserBox::Version, BrowserBox::DefaultPage, BrowserBox::DefaultSearchPage})
    frame_.SetControlHint(Edit(box), settings_.OtherViewText(box));
}

void TBrowserSettingsPage::Command(int id, int code, HWND control) {
  if (id >= kEditBase && id < kEditBase + kBrowserBoxCount) {
    // Other edit notifications end here too, so none reaches the button handling below.
    if (code == EN_CHANGE && !showing_) settings_.SetText(static_cast<BrowserBox>(id - kEditBase), WindowText(control));
    return;
  }
  if (code != BN_CLICKED) return;
  if (id >= kSideButtonBase && id < kSideButtonBase + kBrowserBoxCount) {
    const auto box = static_cast<BrowserBox>(id - kSideButtonBase);
    if (box == BrowserBox::DownloadPath)
      settings_.ChooseDownloadFolder();
    else if (box == BrowserBox::Caption || box == BrowserBox::SearchBar)
      settings_.Clear(box);
    else
      settings_.UseDefault(box);
    // The button changed only the settings object, so the edits must be filled again.
    ShowBoxes();
  } else if (id == kRestoreId) {
    settings_.Restore();
    ShowBoxes();
  } else if (id == kSaveId) {
    // The result can be ignored: Save reports a failure itself, and it changes no box, so nothing
    // needs to be shown again.
    settings_.Save();
  }
}

}  // namespace tw
