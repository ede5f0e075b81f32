#pragma once
// TStatusBar: the main window's status line, drawn by the program itself:
// parts side by side, each with a line of text ("\t" first centres it), and
// the size grip at the right end. The system's status bar would bring the
// common controls library in before the window can appear.
#include <windows.h>

#include <string>
#include <vector>

namespace tw {

class TStatusBar {
 public:
  HWND Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return hwnd_; }
  // The right edge of each part in client pixels; -1 reaches the end.
  void SetParts(std::vector<int> rightEdges);
  void SetText(size_t part, const std::string& text);
  std::string Text(size_t part) const;
  // The height the font asks for.
  int Height() const { return height_; }

  static void RegisterClass(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  RECT PartRect(size_t part, const RECT& client) const;
  RECT GripRect() const;
  bool ShowsGrip() const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  int height_ = 0;
  std::vector<int> edges_{-1};
  std::vector<std::string> texts_{std::string()};
};

}  // namespace tw
