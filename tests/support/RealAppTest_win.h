#pragma once
// What a page's Windows tests start from: the shared context over the real
// system (under Wine), a scratch program folder, a frame for the page, the
// common controls the pages' lists and bars are made of, and seeding the
// real registry.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pagekit/AppContext.h"
#include "platform/win32/Win32System.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw::test {

// Sets a value in the registry, making its key where missing; `name` null
// for the key's default value.
inline void SetRegString(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

inline void SetRegNumber(HKEY root, const std::string& path, const char* name, DWORD number) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

class RealAppTest : public ::testing::Test {
 protected:
  RealAppTest() {
    // What the program registers before its first page.
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
  }

  // A page over `on`, built on the frame's window and filling it.
  template <class Page>
  std::unique_ptr<Page> PlacePage(TAppContext& on, int index) {
    auto page = std::make_unique<Page>(on, frame, index);
    frame.Place(*page);
    return page;
  }
  template <class Page>
  std::unique_ptr<Page> PlacePage(int index) {
    return PlacePage<Page>(context, index);
  }

  Win32System win32;
  ScriptedPrompter prompter;
  std::string app = ScratchFolder();
  TAppContext context{win32.Get(), prompter, DefaultLinkSettings(), app};
  TestWinFrame frame;
};

}  // namespace tw::test
