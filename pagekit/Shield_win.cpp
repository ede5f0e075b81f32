#include "pagekit/Shield_win.h"

#include <shellapi.h>

#include <algorithm>

#include "pagekit/IconCache_win.h"

namespace tw {
namespace {

// Where the stock-icon call hands out nothing (Wine), the system's own
// shield (IDI_SHIELD) stands in; the shell library's shield after that.
const TStockIcon kShield{SIID_SHIELD, 100, IDI_SHIELD};
// Marks the menu items drawn here among others the owner may draw.
constexpr ULONG_PTR kShieldItemData = 0x53484C44;

int ShieldSize(int dpi) { return MulDiv(16, dpi, 96); }

}  // namespace

HICON ShieldIcon(int size) { return SharedIcons().Icon(kShield, size); }

void ShowShieldOnButton(HWND button) { SendMessageA(button, BCM_SETSHIELD, 0, TRUE); }

void ShowShieldOnMenuItem(HMENU menu, int command) {
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_BITMAP | MIIM_DATA;
  // Drawn by the owner when the menu opens, so the picture is fetched then.
  item.hbmpItem = HBMMENU_CALLBACK;
  item.dwItemData = kShieldItemData;
  SetMenuItemInfoA(menu, static_cast<UINT>(command), FALSE, &item);
}

bool AnswerShieldMenuItem(UINT message, LPARAM lParam, int dpi, LRESULT& result) {
  if (message == WM_MEASUREITEM) {
    auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure.CtlType != ODT_MENU || measure.itemData != kShieldItemData) return false;
    measure.itemWidth = static_cast<UINT>(ShieldSize(dpi));
    measure.itemHeight = static_cast<UINT>(ShieldSize(dpi));
    result = TRUE;
    return true;
  }
  if (message == WM_DRAWITEM) {
    const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (draw.CtlType != ODT_MENU || draw.itemData != kShieldItemData) return false;
    const int size = ShieldSize(dpi);
    if (HICON shield = ShieldIcon(size)) {
      const RECT& r = draw.rcItem;
      DrawIconEx(draw.hDC, r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2, shield, size,
                 size, 0, nullptr, DI_NORMAL);
    }
    result = TRUE;
    return true;
  }
  return false;
}

LRESULT DrawToolBarShields(NMTBCUSTOMDRAW& draw, const std::vector<int>& commands, int pictureSize, int dpi) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const int command = static_cast<int>(draw.nmcd.dwItemSpec);
      return std::find(commands.begin(), commands.end(), command) != commands.end() ? CDRF_NOTIFYPOSTPAINT
                                                                                      : CDRF_DODEFAULT;
    }
    case CDDS_ITEMPOSTPAINT: {
      // The picture sits centred at the top of the button, below half the
      // padding; the shield covers its lower right corner.
      const int size = ShieldSize(dpi);
      HICON shield = ShieldIcon(size);
      if (!shield) return CDRF_DODEFAULT;
      const RECT& r = draw.nmcd.rc;
      const auto padding = static_cast<DWORD>(SendMessageA(draw.nmcd.hdr.hwndFrom, TB_GETPADDING, 0, 0));
      const int pictureLeft = r.left + (r.right - r.left - pictureSize) / 2;
      const int pictureTop = r.top + HIWORD(padding) / 2;
      const int overhang = size / 4;
      DrawIconEx(draw.nmcd.hdc, pictureLeft + pictureSize - size + overhang, pictureTop + pictureSize - size + overhang,
                 shield, size, size, 0, nullptr, DI_NORMAL);
      return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
  }
}

}  // namespace tw
