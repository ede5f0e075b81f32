#pragma once
// Pieces the pages' views share: the flat tool bar with captions under
// 32 x 32 pictures, report-list helpers, and serving the window while a
// page's work keeps its thread.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace tw {

// One button of a page's tool bar.
struct TToolButtonInfo {
  int command;
  const char* caption;
  const char* hint;  // "" for none
  int stockIcon;     // SHSTOCKICONID of its picture
  int libraryIndex;  // the shell library's icon when the stock icon is missing
};

// A flat tool bar with captions under 32 x 32 pictures, buttons 94 wide.
// The image list it makes is destroyed with `images`.
HWND CreatePageToolBar(HWND parent, int id, const std::vector<TToolButtonInfo>& buttons, int dpi, HFONT font,
                       HIMAGELIST& images);
// The hint of a tool button for the tool bar's tooltip (TTN_GETDISPINFO).
bool AnswerToolTip(NMHDR& header, const std::vector<TToolButtonInfo>& buttons);
// The height the tool bar needs.
int ToolBarHeight(HWND toolBar);

// A column of a report list: caption, width at 96 dpi.
struct TListColumn {
  const char* caption;
  int width;  // LVSCW_AUTOSIZE is not used; 50 is the default width
};

// Row helpers: append a row of texts with an image (-1 for none).
void AddListRow(HWND list, const std::vector<std::string>& texts, int image);
int SelectedListRow(HWND list);

// Serves the messages waiting on this thread, so that the window goes on
// answering while a page's work holds the thread. A WM_QUIT is posted again,
// for the message loop that must still see it, and ends the serving; whether
// none came.
bool ServePendingMessages();

}  // namespace tw
