#pragma once
// What a page's Windows tests start from: the shared context over the real
// system (under Wine), a scratch program folder and a frame for the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pagekit/AppContext.h"
#include "platform/win32/Win32Platform.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw::test {

class RealAppTest : public ::testing::Test {
 protected:
  Win32Platform platform;
  std::unique_ptr<Processes> processes = CreateWin32Processes();
  std::unique_ptr<UrlCache> urlCache = CreateWin32UrlCache();
  std::unique_ptr<FileSearcher> searcher = CreateWin32FileSearcher();
  std::unique_ptr<Services> services = CreateWin32Services();
  std::unique_ptr<NetTables> netTables = CreateWin32NetTables();
  std::unique_ptr<NameLookup> nameLookup = CreateWin32NameLookup();
  std::unique_ptr<PacketCapture> capture = CreateWin32PacketCapture();
  ScriptedPrompter prompter;
  std::string app = ScratchFolder();
  TAppContext context{TAppSystem{platform.Get(), *processes, *urlCache, *searcher, *services, *netTables, *nameLookup,
                                 capture.get()},
                      prompter,
                      DefaultLinkSettings(), app};
  TestWinFrame frame;
};

}  // namespace tw::test
