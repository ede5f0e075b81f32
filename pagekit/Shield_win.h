#pragma once
// The shield Windows puts on a control whose action asks for an
// administrator. Which actions those are is the logic's table
// (pagekit/Elevation.h); here it is only drawn: on push buttons by the
// button itself (BCM_SETSHIELD), on tool buttons over the corner of their
// picture, and on menu items in the picture column. The system's picture is
// fetched once, when the first marked control is drawn, through the shared
// icon cache.
#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace tw {

// The shield at `size` pixels (owned by the shared cache); nullptr when the
// system has none.
HICON ShieldIcon(int size);

// A push button shows the shield before its caption.
void ShowShieldOnButton(HWND button);

// The menu item of `command` shows the shield; its owner window answers the
// drawing messages through AnswerShieldMenuItem.
void ShowShieldOnMenuItem(HMENU menu, int command);
// WM_MEASUREITEM and WM_DRAWITEM of a marked menu item; true when it was one.
bool AnswerShieldMenuItem(UINT message, LPARAM lParam, int dpi, LRESULT& result);

// NM_CUSTOMDRAW of a tool bar whose buttons of `commands` show the shield
// over their `pictureSize` pictures; the answer for the notification.
LRESULT DrawToolBarShields(NMTBCUSTOMDRAW& draw, const std::vector<int>& commands, int pictureSize, int dpi);

}  // namespace tw
