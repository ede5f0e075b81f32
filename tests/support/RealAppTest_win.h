#pragma once
// What a page's Windows tests start from: the shared context over the real
// system (under Wine), a scratch program folder and a frame for the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pagekit/AppContext.h"
#include "platform/win32/Win32System.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw::test {

class RealAppTest : public ::testing::Test {
 protected:
  Win32System win32;
  ScriptedPrompter prompter;
  std::string app = ScratchFolder();
  TAppContext context{win32.Get(), prompter, DefaultLinkSettings(), app};
  TestWinFrame frame;
};

}  // namespace tw::test
