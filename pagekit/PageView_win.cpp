#include "pagekit/PageView_win.h"

#include <shellapi.h>

#include <algorithm>

#include "pagekit/IconCache_win.h"

namespace tw {

HWND CreatePageToolBar(HWND parent, int id, const std::vector<TToolButtonInfo>& buttons, int dpi, HFONT font,
                       HIMAGELIST& images) {
  const int iconSize = MulDiv(32, dpi, 96);
  images = ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, static_cast<int>(buttons.size()), 0);
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                 CCS_NORESIZE | CCS_NOPARENTALIGN,
                             0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (font) SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  std::vector<TBBUTTON> added;
  for (const TToolButtonInfo& info : buttons) {
    int image = I_IMAGENONE;
    if (HICON icon = SharedIcons().Icon({info.stockIcon, info.libraryIndex}, iconSize))
      image = ImageList_AddIcon(images, icon);
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = info.command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_BUTTON;
    button.iString = reinterpret_cast<INT_PTR>(info.caption);
    added.push_back(button);
  }
  SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  const int width = MulDiv(94, dpi, 96);
  // 94 wide; a caption that needs more room (a larger font) widens its button.
  SendMessageA(bar, TB_SETBUTTONWIDTH, 0, MAKELPARAM(width, width * 2));
  SendMessageA(bar, TB_ADDBUTTONSA, added.size(), reinterpret_cast<LPARAM>(added.data()));
  SendMessageA(bar, TB_AUTOSIZE, 0, 0);
  return bar;
}

bool AnswerToolTip(NMHDR& header, const std::vector<TToolButtonInfo>& buttons) {
  if (header.code != TTN_GETDISPINFOA) return false;
  auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
  for (const TToolButtonInfo& button : buttons) {
    if (static_cast<UINT_PTR>(button.command) != header.idFrom) continue;
    info.lpszText = const_cast<char*>(button.hint);
    return true;
  }
  return false;
}

int ToolBarHeight(HWND toolBar) {
  SIZE size{};
  SendMessageA(toolBar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  return size.cy;
}

void AddListRow(HWND list, const std::vector<std::string>& texts, int image) {
  if (texts.empty()) return;
  LVITEMA item{};
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = ListView_GetItemCount(list);
  item.pszText = const_cast<char*>(texts[0].c_str());
  item.iImage = image >= 0 ? image : I_IMAGENONE;
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t i = 1; i < texts.size(); ++i) {
    LVITEMA sub{};
    sub.iSubItem = static_cast<int>(i);
    sub.pszText = const_cast<char*>(texts[i].c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
  }
}

int SelectedListRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

bool ServePendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

}  // namespace tw
