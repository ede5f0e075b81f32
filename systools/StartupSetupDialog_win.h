#pragma once
// TForm2, "Startup Setup": the modal dialog the Startup page opens on its
// highlighted row. General mode shows the entry's name, command, icon and
// analysis; Remove mode offers to delete the entry for good. It is made once
// and reused, so the "Delete Entry" box keeps what the user left in it. A
// third page, never shown, holds the controls of a packet-filter rule.
#include <windows.h>

#include <functional>
#include <vector>
#include <string>

namespace tw {

struct TForm2Item {
  int Row = -1;  // the list row the dialog was opened for
  std::string ItemName;
  std::string Value;
  std::string Analysis;
};

class TForm2 {
 public:
  static constexpr const char* kClassName = "TForm2";
  enum class Mode { General, Remove };

  // What the dialog asks of the page that opened it.
  struct Handlers {
    // The Remove page's OK with "Delete Entry" checked, on row `row`: false
    // keeps the dialog open (the user answered No).
    std::function<bool(int row)> RemoveItem;
    std::function<void()> FileProperty;  // SpeedButton1
    std::function<void()> OpenFolder;    // SpeedButton2
  };

  TForm2(HINSTANCE instance, HWND owner, HFONT font, int dpi, Handlers handlers);
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // Fills the page of `mode` from the row, shows that page alone and the
  // row's file-type icon, without showing the dialog.
  void Fill(Mode mode, const TForm2Item& item);
  // Fill, then shows the dialog with its owner disabled until it closes;
  // IDOK or IDCANCEL (Escape and the close box give IDCANCEL).
  int ShowModal(Mode mode, const TForm2Item& item);
  // "&OK": removes in Remove mode when "Delete Entry" is checked, then closes.
  void Button1Click();

  HWND Handle() const { return hwnd_; }
  Mode CurrentMode() const { return mode_; }
  int Row() const;  // the row of LL
  HWND Edit1() const { return edit1_; }
  HWND Edit2() const { return edit2_; }
  HWND Edit3() const { return edit3_; }
  HWND Memo1() const { return memo1_; }
  HWND Memo2() const { return memo2_; }
  HWND CheckBox2() const { return checkBox2_; }
  HWND ComboBox1() const { return comboBox1_; }
  HWND ComboBox2() const { return comboBox2_; }
  HWND Edit4() const { return edit4_; }
  HWND PageControl() const { return pages_; }
  HICON RowIcon() const { return icon_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  HWND Add(const char* className, const char* text, DWORD style, int id, int x, int y, int width, int height,
           DWORD exStyle = 0);
  void ShowPage(Mode mode);
  COLORREF PageColour() const;
  void EndModal(int result);

  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  Handlers handlers_;
  Mode mode_ = Mode::General;
  bool running_ = false;
  int result_ = IDCANCEL;
  HICON icon_ = nullptr;
  HBRUSH pageBrush_ = nullptr;

  HWND pages_ = nullptr, tips_ = nullptr, ll_ = nullptr;
  std::vector<HWND> generalPage_, removePage_, filterPage_;
  HWND edit1_ = nullptr, edit2_ = nullptr, image1_ = nullptr, memo1_ = nullptr;
  HWND image2_ = nullptr, edit3_ = nullptr, memo2_ = nullptr, checkBox2_ = nullptr;
  HWND edit4_ = nullptr, comboBox1_ = nullptr, comboBox2_ = nullptr;
};

}  // namespace tw
