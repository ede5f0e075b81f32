#include "pagekit/Page_win.h"

#include <algorithm>

#include "pagekit/Controls_win.h"
#include "pagekit/Navigation.h"
#include "pagekit/Shield_win.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {

namespace {
constexpr char kPageClass[] = "TwPage";
}  // namespace

TPage::~TPage() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (brush_) DeleteObject(brush_);
}

void TPage::Build(HWND panel) {
  if (hwnd_) return;
  dpi_ = frame_.Dpi() > 0 ? frame_.Dpi() : 96;
  const HINSTANCE instance = frame_.Instance();
  if (WNDCLASSEXA known{}; !GetClassInfoExA(instance, kPageClass, &known))
    RegisterWindowClass(instance, kPageClass, &TPage::WindowProc);
  brush_ = CreateSolidBrush(Background());
  CreateWindowExA(WS_EX_CONTROLPARENT, kPageClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, panel,
                  nullptr, instance, this);
  if (!hwnd_) return;
  CreateControls();
}

void TPage::FitToPanel(int titleHeight) {
  if (!hwnd_) return;
  RECT client{};
  GetClientRect(GetParent(hwnd_), &client);
  const int top = OwnHeading() ? 0 : std::min<int>(titleHeight, client.bottom);
  MoveWindow(hwnd_, 0, top, client.right, client.bottom - top, TRUE);
}

void TPage::Enter() {
  if (!filled_) {
    filled_ = true;
    Refresh();
  }
  frame_.ShowPage(index_);
}

LRESULT CALLBACK TPage::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TPage::hwnd_, &TPage::HandleMessage);
}

LRESULT TPage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Message(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      if (AnswerShieldMenuItem(message, lParam, dpi_, result)) return result;
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    case WM_CONTEXTMENU: {
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ContextMenu(reinterpret_cast<HWND>(wParam), at);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_);
      return 1;
    }
    case WM_PRINTCLIENT: {
      // Owner-painted controls draw the page's background behind them.
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, Background());
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(brush_);
    }
    default:
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

HWND TPage::AddControl(const char* className, const char* text, DWORD style, int id, HWND parent) {
  HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                 parent ? parent : hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 frame_.Instance(), nullptr);
  SetControlFont(control, Fonts().ui);
  return control;
}

bool TPage::ShowsShield(const char* caption) {
  if (!NeedsAdministrator(index_, caption) || context_.Elevation.Elevated()) return false;
  shielded_.emplace_back(caption);
  return true;
}

void TPage::Inform(const std::string& text, const std::string& caption) {
  context_.prompter.Message(text, caption, PromptIcon::Information, PromptButtons::Ok);
}

TPageText TTitlePage::Text() {
  TPageText text;
  text.Columns = {"Page"};
  text.Rows = {{Pages()[index_].title}};
  return text;
}

void TTitlePage::CreateControls() {
  const QuickGuide* guide = QuickGuideOfPage(index_);
  if (!guide) return;
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                                 CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                             0, 0, 0, 0, hwnd_, nullptr, frame_.Instance(), nullptr);
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(frame_.Images()));
  SetControlFont(bar, Fonts().ui);
  TBBUTTON button{};
  button.iBitmap = frame_.UseImage(kQuickGuideImage);
  button.idCommand = guide->command;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  button.iString = reinterpret_cast<INT_PTR>(guide->caption);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  SendMessageA(bar, TB_AUTOSIZE, 0, 0);
  SIZE size{};
  SendMessageA(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  MoveWindow(bar, Scale(12), Scale(4), size.cx + Scale(4), size.cy + Scale(2), TRUE);
  frame_.SetControlHint(bar, "Show quick guide");
  quickGuideBar_ = bar;
}

void TTitlePage::Command(int id, int, HWND) {
  if (const QuickGuide* guide = FindQuickGuide(id)) Inform(guide->text, kQuickGuideTitle);
}

TPage::TWaiting::TWaiting(TPage& page, const std::string& hint) : page_(page) {
  page_.frame_.SetHint(hint);
  page_.frame_.SetNavigationEnabled(false);
  if (!page_.hwnd_) return;
  // A control of the page keeping the focus would still get the keys.
  const HWND focus = GetFocus();
  if (focus && (focus == page_.hwnd_ || IsChild(page_.hwnd_, focus))) {
    focus_ = focus;
    SetFocus(GetAncestor(page_.hwnd_, GA_ROOT));
  }
  EnableWindow(page_.hwnd_, FALSE);
}

TPage::TWaiting::~TWaiting() {
  if (page_.hwnd_) EnableWindow(page_.hwnd_, TRUE);
  page_.frame_.SetNavigationEnabled(true);
  page_.frame_.SetHint("");
  if (focus_ && IsWindow(focus_)) SetFocus(focus_);
}

}  // namespace tw
