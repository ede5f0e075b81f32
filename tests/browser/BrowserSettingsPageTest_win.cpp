// The Browser Settings page on a real window over the real registry (under
// Wine): a hijacked start page read, repaired with the buttons and saved,
// with the overwritten value in the backups.
#include <windows.h>

#include <gtest/gtest.h>

#include "browser/BrowserSettingsPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

constexpr char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";

class BrowserSettingsPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      OpenedKey key = context.platform.registry.CreateKey(root, kMain);
      ASSERT_TRUE(key);
      saved[root == RegRoot::LocalMachine] = key->ReadValue("Start Page");
      key->WriteString("Start Page", "http://hijacker.example/start");
      key->DeleteValue("Window Title");
    }
    page = PlacePage<TBrowserSettingsPage>(kBrowserSettingsPage);
  }
  void TearDown() override {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      OpenedKey key = context.platform.registry.CreateKey(root, kMain);
      if (const auto& before = saved[root == RegRoot::LocalMachine])
        key->WriteValue("Start Page", *before);
      else
        key->DeleteValue("Start Page");
    }
  }
  std::string Value(RegRoot root, const char* name) {
    OpenedKey key = context.platform.registry.OpenKey(root, kMain, RegAccess::Read);
    return key && key->ValueExists(name) ? key->ReadString(name) : "(none)";
  }
  std::string Shown(BrowserBox box) { return test::WindowText(page->Edit(box)); }

  std::optional<RegValue> saved[2];
  std::unique_ptr<TBrowserSettingsPage> page;
};

TEST_F(BrowserSettingsPageTest, RepairsAHijackedStartPageWithABackup) {
  page->Enter();
  EXPECT_EQ(frame.shown, std::vector<int>{kBrowserSettingsPage});
  EXPECT_EQ(Shown(BrowserBox::HomePage), "http://hijacker.example/start");
  EXPECT_EQ(page->SideButton(BrowserBox::Version), nullptr);

  SendMessageA(page->SideButton(BrowserBox::HomePage), BM_CLICK, 0, 0);  // "Use Blank"
  EXPECT_EQ(Shown(BrowserBox::HomePage), "about:blank");
  SendMessageA(page->RestoreButton(), BM_CLICK, 0, 0);
  EXPECT_EQ(Shown(BrowserBox::HomePage), "http://hijacker.example/start");
  SetWindowTextA(page->Edit(BrowserBox::HomePage), "http://home.example/");  // typed
  SendMessageA(page->SaveButton(), BM_CLICK, 0, 0);

  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(Value(RegRoot::CurrentUser, "Start Page"), "http://home.example/");
  EXPECT_EQ(Value(RegRoot::LocalMachine, "Start Page"), "http://home.example/");
  EXPECT_EQ(Value(RegRoot::CurrentUser, "Window Title"), "(none)");
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(BackupPlace(backups[0]),
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main, value \"Start Page\"");

  // The console's rows are the boxes.
  const TPageText text = page->Text();
  EXPECT_EQ(text.Columns, (std::vector<std::string>{"Field", "Value"}));
  EXPECT_EQ(text.Rows[2], (std::vector<std::string>{"HomePage", "http://home.example/"}));
}

}  // namespace
}  // namespace tw
