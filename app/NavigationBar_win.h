#pragma once
// TRzGroupBar: the navigation bar. Collapsible groups of items, each item
// with an image, a caption and a hint (shown as a tooltip and passed to the
// status bar). Clicking an item, or Enter/Space on the focused one, sends
// WM_COMMAND with the item's command to the parent. Keyboard: Up/Down move
// between group captions and items, Left/Right close and open a group.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/PageTable.h"

namespace tw {

struct GroupBarColors {
  COLORREF bar = RGB(122, 150, 223);         // behind the groups
  COLORREF groupBody = RGB(216, 228, 248);   // items' background
  COLORREF itemFont = RGB(49, 106, 197);     // items and caption text
  COLORREF hotFont = RGB(61, 149, 255);      // the item under the mouse
  COLORREF captionStart = RGB(255, 255, 255);  // caption band, fading to groupBody
};

class TRzGroupBar {
 public:
  // An item's picture by its image index, 16 x 16 at 96 dpi (not owned).
  using IconSource = std::function<HICON(int imageIndex)>;

  HWND Create(HWND parent, int id, IconSource icons, int dpi);
  HWND Handle() const { return hwnd_; }

  // Sets the groups and fetches their items' pictures.
  void SetGroups(std::vector<NavigationGroup> groups);
  void SetColors(const GroupBarColors& colors);
  const std::vector<NavigationGroup>& Groups() const { return groups_; }

  bool GroupOpened(size_t group) const { return opened_.at(group); }
  // Closing a group that cannot be closed does nothing.
  void SetGroupOpened(size_t group, bool opened);

  // The hint of the item under the mouse, "" when none (for the status bar).
  std::function<void(const std::string&)> OnHint;

  static void RegisterClass(HINSTANCE instance);

 private:
  struct Slot {  // one line of the laid-out bar: a group caption or an item
    size_t group;
    int item;  // -1 for the caption
    RECT rect;
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void Paint(HDC dc);
  void PaintCaption(HDC dc, const Slot& slot);
  void PaintItem(HDC dc, const Slot& slot);
  int SlotAt(POINT p) const;
  void Activate(int slot);
  void MoveFocus(int delta);
  void CreateTooltip(LPARAM firstMove);
  void UpdateTooltips();
  int Scale(int v) const { return MulDiv(v, dpi_, 96); }

  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  IconSource icons_;
  HFONT itemFont_ = nullptr;
  HFONT hotFont_ = nullptr;
  HFONT captionFont_ = nullptr;
  HFONT narrowCaptionFont_ = nullptr;  // for captions too wide for the bar (a scroll bar takes room)
  int dpi_ = 96;
  GroupBarColors colors_;
  std::vector<NavigationGroup> groups_;
  std::vector<bool> opened_;
  std::vector<Slot> slots_;
  int hot_ = -1;
  int focus_ = -1;
  int tooltipCount_ = 0;
  bool tracking_ = false;
};

}  // namespace tw
