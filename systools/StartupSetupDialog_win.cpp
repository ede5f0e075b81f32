#include "systools/StartupSetupDialog_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>

#include "pagekit/FilterRuleTexts.h"
#include "pagekit/IconCache_win.h"
#include "pagekit/WinBoundary_win.h"
#include "routines/FileTypeIcon_win.h"

namespace tw {

namespace {

constexpr int kClientWidth = 404;
constexpr int kClientHeight = 271;
constexpr char kDescription[] = "Description:  ";

enum : int { IDC_SpeedButton1 = 101, IDC_SpeedButton2, IDC_CheckBox2, IDC_Pages };

std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetText(HWND window, const std::string& text) { SetWindowTextA(window, text.c_str()); }

}  // namespace

TForm2::TForm2(HINSTANCE instance, HWND owner, HFONT font, int dpi, Handlers handlers)
    : owner_(owner), font_(font), dpi_(dpi), handlers_(std::move(handlers)) {
  static bool registered = false;
  if (!registered) {
    RegisterWindowClass(instance, kClassName, &TForm2::WindowProc, 0, GetSysColorBrush(COLOR_BTNFACE));
    registered = true;
  }
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, MulDiv(kClientWidth, dpi_, 96), MulDiv(kClientHeight, dpi_, 96)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  hwnd_ = CreateWindowExA(exStyle, kClassName, "Startup Setup", style, CW_USEDEFAULT, CW_USEDEFAULT,
                          frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
  FormCreate();
}

TForm2::~TForm2() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (icon_) DestroyIcon(icon_);
  if (pageBrush_) DeleteObject(pageBrush_);
}

HWND TForm2::Add(const char* className, const char* text, DWORD style, int id, int x, int y, int width, int height,
                 DWORD exStyle) {
  auto scale = [&](int pixels) { return MulDiv(pixels, dpi_, 96); };
  HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | style, scale(x), scale(y), scale(width),
                                 scale(height), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                 nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void TForm2::FormCreate() {
  // The page control first, clipping its siblings, so the pages' controls
  // placed over it stay on top.
  pages_ = Add(WC_TABCONTROLA, "", WS_VISIBLE | WS_CLIPSIBLINGS, IDC_Pages, 6, 6, 392, 222);
  const DWORD readOnly = WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
  const DWORD memo = WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

  // "General": the name, the command with its two buttons, the analysis.
  generalPage_ = {
      Add("STATIC", "Item Name:", 0, 0, 18, 40, 70, 16),
      edit1_ = Add("EDIT", "", readOnly, 0, 92, 37, 290, 22, WS_EX_CLIENTEDGE),
      Add("STATIC", "File Folder:", 0, 0, 18, 70, 70, 16),
      edit2_ = Add("EDIT", "", readOnly, 0, 92, 67, 226, 22, WS_EX_CLIENTEDGE),
      Add("BUTTON", "...", WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT, IDC_SpeedButton1, 322, 67, 28, 22),
      Add("BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT | BS_ICON, IDC_SpeedButton2, 354, 67, 28, 22),
      Add("BUTTON", "Analysis", BS_GROUPBOX, 0, 14, 98, 376, 122),
      image1_ = Add("STATIC", "", SS_ICON | SS_CENTERIMAGE, 0, 26, 120, 36, 36),
      memo1_ = Add("EDIT", "", memo, 0, 70, 118, 310, 94, WS_EX_CLIENTEDGE),
  };
  // "Remove Item": the command, the analysis and "Delete Entry".
  removePage_ = {
      Add("BUTTON", "Analysis", BS_GROUPBOX, 0, 14, 34, 376, 186),
      image2_ = Add("STATIC", "", SS_ICON | SS_CENTERIMAGE, 0, 26, 56, 36, 36),
      edit3_ = Add("EDIT", "", readOnly, 0, 70, 56, 310, 22, WS_EX_CLIENTEDGE),
      memo2_ = Add("EDIT", "", memo, 0, 70, 84, 310, 100, WS_EX_CLIENTEDGE),
      checkBox2_ = Add("BUTTON", "Delete Entry", WS_TABSTOP | BS_AUTOCHECKBOX, IDC_CheckBox2, 70, 192, 200, 20),
  };
  // The rule page: drop-down lists that take only their own items.
  filterPage_ = {
      edit4_ = Add("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 0, 18, 40, 200, 22, WS_EX_CLIENTEDGE),
      comboBox1_ = Add(WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 18, 70, 140, 200),
      comboBox2_ = Add(WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 166, 70, 100, 200),
  };
  for (const char* field : kRuleFields) SendMessageA(comboBox1_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field));
  for (const char* mode : kRuleModes) SendMessageA(comboBox2_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));

  Add("BUTTON", "&OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 238, 238, 76, 26);
  Add("BUTTON", "&Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 322, 238, 76, 26);
  ll_ = Add("STATIC", "", 0, 0, 0, 0, 0, 0);

  // The folder button shows the shell's folder picture; the hints are tool tips.
  HWND speedButton2 = GetDlgItem(hwnd_, IDC_SpeedButton2);
  if (HICON folder = SharedIcons().Icon(TStockIcon{SIID_FOLDER, 5}, MulDiv(16, dpi_, 96)))
    SendMessageA(speedButton2, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folder));
  tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd_,
                          nullptr, nullptr, nullptr);
  const struct {
    int id;
    const char* hint;
  } hints[] = {{IDC_SpeedButton1, "View File Poperty..."}, {IDC_SpeedButton2, "View File Folder..."}};
  for (const auto& hint : hints) {
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hwnd_, hint.id));
    tool.lpszText = const_cast<char*>(hint.hint);
    SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Made once: the box starts cleared and then keeps what the user leaves.
  SendMessageA(checkBox2_, BM_SETCHECK, BST_UNCHECKED, 0);
  ShowPage(Mode::General);
}

void TForm2::ShowPage(Mode mode) {
  mode_ = mode;
  // One tab, the mode's page: the other pages are hidden.
  TabCtrl_DeleteAllItems(pages_);
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = const_cast<char*>(mode == Mode::General ? "General" : "Remove Item");
  SendMessageA(pages_, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
  for (HWND control : generalPage_) ShowWindow(control, mode == Mode::General ? SW_SHOW : SW_HIDE);
  for (HWND control : removePage_) ShowWindow(control, mode == Mode::Remove ? SW_SHOW : SW_HIDE);
  for (HWND control : filterPage_) ShowWindow(control, SW_HIDE);
}

void TForm2::Fill(Mode mode, const TForm2Item& item) {
  SetText(ll_, std::to_string(item.Row));
  if (mode == Mode::General) {
    SetText(edit1_, item.ItemName);
    SetText(edit2_, item.Value);
    SetText(memo1_, kDescription + item.Analysis);
  } else {
    SetText(edit3_, item.Value);
    SetText(memo2_, kDescription + item.Analysis);
  }
  // The row's icon is the picture of the visible page and the window's icon.
  HICON previous = icon_;
  icon_ = GetFileTypeIcon(item.Value, false);
  SendMessageA(mode == Mode::General ? image1_ : image2_, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  if (previous) DestroyIcon(previous);
  ShowPage(mode);
}

COLORREF TForm2::PageColour() const {
  // Asked of the page control itself: it paints its client area into a
  // bitmap, and the middle of the page gives the colour.
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  RECT client{};
  GetClientRect(pages_, &client);
  if (client.right <= 0 || client.bottom <= 0) return colour;
  HDC screen = GetDC(pages_);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(pages_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  RECT page = client;
  TabCtrl_AdjustRect(pages_, FALSE, &page);
  const COLORREF painted = GetPixel(dc, (page.left + page.right) / 2, (page.top + page.bottom) / 2);
  if (painted != CLR_INVALID) colour = painted;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(pages_, screen);
  return colour;
}

int TForm2::Row() const { return std::atoi(WindowText(ll_).c_str()); }

int TForm2::ShowModal(Mode mode, const TForm2Item& item) {
  Fill(mode, item);
  // Centred on the window that opened it.
  RECT owner{}, self{};
  if (owner_ && GetWindowRect(owner_, &owner) && GetWindowRect(hwnd_, &self)) {
    const int width = self.right - self.left, height = self.bottom - self.top;
    SetWindowPos(hwnd_, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                 owner.top + (owner.bottom - owner.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  result_ = IDCANCEL;
  running_ = true;
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(GetDlgItem(hwnd_, IDOK));
  MSG msg{};
  while (running_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The owner comes back before the dialog goes, so the focus returns to it.
  if (owner_) {
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
  }
  ShowWindow(hwnd_, SW_HIDE);
  // A quit request that arrived meanwhile belongs to the main loop.
  if (running_) PostQuitMessage(static_cast<int>(msg.wParam));
  running_ = false;
  return result_;
}

void TForm2::EndModal(int result) {
  result_ = result;
  running_ = false;
  PostMessageA(hwnd_, WM_NULL, 0, 0);
}

void TForm2::Button1Click() {
  if (mode_ == Mode::Remove && SendMessageA(checkBox2_, BM_GETCHECK, 0, 0) == BST_CHECKED && handlers_.RemoveItem &&
      !handlers_.RemoveItem(Row()))
    return;
  EndModal(IDOK);
}

LRESULT CALLBACK TForm2::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TForm2::hwnd_, &TForm2::HandleMessage);
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      EndModal(IDCANCEL);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Button1Click(); return 0;
        case IDCANCEL: EndModal(IDCANCEL); return 0;
        case IDC_SpeedButton1: if (handlers_.FileProperty) handlers_.FileProperty(); return 0;
        case IDC_SpeedButton2: if (handlers_.OpenFolder) handlers_.OpenFolder(); return 0;
        default: break;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // Labels, the group boxes and the check box stand on the page's face,
      // which the page control paints in a colour of its own (white when
      // themed); the read-only boxes keep the system's colour.
      char className[16] = {};
      GetClassNameA(reinterpret_cast<HWND>(lParam), className, sizeof className);
      if (lstrcmpiA(className, "Edit") == 0) break;
      if (!pageBrush_) pageBrush_ = CreateSolidBrush(PageColour());
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(pageBrush_);
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace tw
