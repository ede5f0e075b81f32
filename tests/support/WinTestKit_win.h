#pragma once
// What the Windows tests share: pumping messages until a condition holds,
// scratch folders and the test program's own folder, reading a list view's rows, captions and a menu's items as text, pressing
// tool buttons, and a frame for pages shown on a window of the test's own.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "pagekit/Page_win.h"

namespace tw::test {

// Serves the window messages for about `milliseconds`.
inline void Pump(DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  do {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  } while (GetTickCount64() < deadline);
}

// Serves the window messages until the condition holds; whether it held in time.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds = 60000) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!condition()) {
    if (GetTickCount64() > deadline) return false;
    Pump(20);
  }
  return true;
}

// A fresh folder under the temporary folder, ending in a backslash.
inline std::string ScratchFolder() {
  static int counter = 0;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "tw" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The folder of the running test program, ending in a backslash: the helper
// programs and the signature archive are built beside it.
inline std::string ProgramFolder() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string file = path;
  return file.substr(0, file.find_last_of('\\') + 1);
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A window's whole text.
inline std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline std::string ListText(HWND list, int row, int column) {
  char text[1024] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Every row of a report list as its texts, column by column.
inline std::vector<std::vector<std::string>> ListRows(HWND list) {
  const int columns = Header_GetItemCount(ListView_GetHeader(list));
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < ListView_GetItemCount(list); ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) cells.push_back(ListText(list, row, column));
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The caption of a report list's column.
inline std::string ColumnCaption(HWND list, int column) {
  char buffer[128] = {};
  LVCOLUMNA info{};
  info.mask = LVCF_TEXT;
  info.pszText = buffer;
  info.cchTextMax = sizeof buffer;
  SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info));
  return buffer;
}

// The first row whose cell in `column` reads `text`; -1 when none does.
inline int RowWith(HWND list, int column, const std::string& text) {
  const auto rows = ListRows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i][static_cast<size_t>(column)] == text) return static_cast<int>(i);
  return -1;
}

// Highlights a row as a click on it does.
inline void SelectListRow(HWND list, int row) {
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Checks or clears a row's box as the user does from the keyboard: the row
// highlighted, then Space.
inline void CheckListRow(HWND list, int row, bool checked) {
  if ((ListView_GetCheckState(list, row) != 0) == checked) return;
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
}

// A menu's items in order, "-" for a separator.
inline std::vector<std::string> MenuItems(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(text[0] ? text : "-");
  }
  return texts;
}

inline bool MenuItemEnabled(HMENU menu, int position) {
  return !(GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
}

inline int ToolButtonCommand(HWND toolBar, int index) {
  TBBUTTON button{};
  SendMessageA(toolBar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
  return button.idCommand;
}

// Presses the tool bar's button at `index`, as a click does.
inline void PressToolButton(HWND toolBar, int index) {
  SendMessageA(GetParent(toolBar), WM_COMMAND, MAKEWPARAM(ToolButtonCommand(toolBar, index), BN_CLICKED),
               reinterpret_cast<LPARAM>(toolBar));
}

inline bool ToolButtonEnabled(HWND toolBar, int index) {
  return SendMessageA(toolBar, TB_ISBUTTONENABLED, ToolButtonCommand(toolBar, index), 0) != 0;
}

// A frame for pages shown on a window of the test's own: records the pages
// asked for and serves the hand-over from the test's pumping.
class TestWinFrame final : public TWinFrame {
 public:
  TestWinFrame() {
    fonts_.ui = fonts_.bold = fonts_.title = fonts_.heading = fonts_.caption = fonts_.link = fonts_.linkHot =
        static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &TestWinFrame::WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TwTestFrame";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "TwTestFrame", "Test frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 560,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TestWinFrame() override { DestroyWindow(window_); }

  HWND Window() const { return window_; }
  // Builds the page on the frame's window, filling it.
  void Place(TPage& page) {
    page.Build(window_);
    RECT client{};
    GetClientRect(window_, &client);
    MoveWindow(page.Handle(), 0, 0, client.right, client.bottom, TRUE);
  }

  void ShowPage(int index) override { shown.push_back(index); }
  void EnterPage(int index) override { entered.push_back(index); }
  bool RunPageAction(int, PageAction) override { return false; }
  void SetHint(const std::string& text) override { hints.push_back(text); }
  void SetNavigationEnabled(bool enabled) override { navigation.push_back(enabled); }
  void PlayAlarm() override { ++alarms; }
  THandOver& HandOver() override { return handOver_; }
  HINSTANCE Instance() const override { return GetModuleHandleA(nullptr); }
  int Dpi() const override { return 96; }
  const TFonts& Fonts() const override { return fonts_; }
  HIMAGELIST Images() const override { return nullptr; }
  int UseImage(int index) override { return index; }
  int FileTypeImage(std::string_view) override { return -1; }
  void SetControlHint(HWND, const std::string&) override {}

  std::vector<int> shown, entered;
  std::vector<std::string> hints;
  std::vector<bool> navigation;
  int alarms = 0;

 private:
  static constexpr UINT kServe = WM_APP + 1;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kServe) {
      if (auto* frame = reinterpret_cast<TestWinFrame*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
        frame->handOver_.Serve();
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  TFonts fonts_;
  HWND window_ = nullptr;
  THandOver handOver_{[this] { PostMessageA(window_, kServe, 0, 0); }};
};

}  // namespace tw::test
