// The add-on and extension pages on real windows over the real registry
// under Wine: a seeded add-on is listed, switched off and on through the
// per-user switch, and removed; its library (one of our own) is unregistered
// by the system's registration tool in its own process, and a file that is
// no library is reported, not passed over.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <fstream>

#include "browser/BrowserExtensionsPage_win.h"
#include "browser/HelperObjectsPage_win.h"
#include "browser/ServerRegistration.h"
#include "pagekit/Navigation.h"
#include "routines/ShellRoutines.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

constexpr char kAddOnId[] = "{7D1E0001-2A3B-4C5D-8E9F-00A0B0C0D0E0}";
constexpr char kToolbarId[] = "{7D1E0002-2A3B-4C5D-8E9F-00A0B0C0D0E0}";
constexpr char kBrokenId[] = "{7D1E0003-2A3B-4C5D-8E9F-00A0B0C0D0E0}";
constexpr char kButtonId[] = "{7D1E0004-2A3B-4C5D-8E9F-00A0B0C0D0E0}";
constexpr char kSwitch[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
constexpr char kMenuEntry[] = "Software\\Microsoft\\Internet Explorer\\MenuExt\\Tw Search";

using test::ColumnCaption;
using test::Exists;
using test::KeyExists;
using test::ProgramFolder;
using test::RowWith;
using test::SelectListRow;
using test::SetRegNumber;
using test::SetRegString;

// A class registered machine-wide with its server.
void RegisterClass(const std::string& id, const std::string& name, const std::string& server) {
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + id, nullptr, name);
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + id + "\\InprocServer32", nullptr, server);
}

class BrowserPagesTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    // A folder with a blank in its name: the tool must get the name whole.
    folder = app + "Add On\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    library = folder + "tw addon.dll";
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testaddon.dll").c_str(), library.c_str(), FALSE));
  }

  std::string folder;
  std::string library;
};

TEST_F(BrowserPagesTest, AnAddOnIsListedSwitchedAndRemovedByTheRegistrationTool) {
  SetRegNumber(HKEY_CURRENT_USER,
               std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Stats\\") + kAddOnId + "\\iexplore",
               "Type", 1);
  RegisterClass(kAddOnId, "Tw Test Add-on", library);
  THelperObjectsPage page(context, frame, kHelperObjectPage);
  // As the main window does: filled on entry, built when first shown.
  page.Enter();
  frame.Place(page);
  page.Shown();
  const std::string count = std::to_string(ListView_GetItemCount(page.List()));
  EXPECT_EQ(ColumnCaption(page.List(), 0), "Item Name (Total " + count + ")");
  EXPECT_EQ(ColumnCaption(page.List(), 1), "Item Name (Installed " + count + ")");
  const int row = RowWith(page.List(), 4, kAddOnId);
  ASSERT_NE(row, -1);
  // The page's text waits for the server's verdict: the test builds it unsigned.
  page.Text();
  EXPECT_EQ(test::ListRows(page.List())[static_cast<size_t>(row)],
            (std::vector<std::string>{"Tw Test Add-on", "IE ActiveX Control", library, "(Unknown)", kAddOnId,
                                      "Not signed"}));
  EXPECT_FALSE(test::ToolButtonEnabled(page.ToolBar(), 1));  // "Remove Item" waits for a row

  SelectListRow(page.List(), row);
  EXPECT_TRUE(test::ToolButtonEnabled(page.ToolBar(), 1));
  EXPECT_EQ(SendMessageA(page.RadioButton3(), BM_GETCHECK, 0, 0), BST_CHECKED);
  char label[64] = {};
  GetWindowTextA(page.Label68(), label, sizeof label);
  EXPECT_STREQ(label, kAddOnId);

  // "Disable" writes the browser's switch; the menu then offers to enable.
  SendMessageA(page.RadioButton4(), BM_CLICK, 0, 0);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSwitch + std::string(kAddOnId)));
  EXPECT_EQ(page.Model().Menu.EnableCaption, "Enable It");
  page.Enable1Click();
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSwitch + std::string(kAddOnId)));

  SelectListRow(page.List(), RowWith(page.List(), 4, kAddOnId));
  prompter.Answer(PromptAnswer::Yes);
  page.Remove1Click();
  EXPECT_TRUE(Exists(library + ".unregistered"));
  EXPECT_TRUE(Exists(library));  // the file itself stays
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\CLSID\\") + kAddOnId));
  EXPECT_EQ(RowWith(page.List(), 4, kAddOnId), -1);
  EXPECT_EQ(frame.hints.back(), "Done");
  EXPECT_EQ(prompter.boxes.size(), 1u);  // the question only
  bool fed = false;
  for (const THijackRow& hijack : context.HijackList.Rows()) fed = fed || hijack.ItemName == "Tw Test Add-on";
  EXPECT_TRUE(fed);
}

TEST_F(BrowserPagesTest, TickedExtensionsGoEachByItsKindAndAFailedOneStaysWithAMessage) {
  const std::string broken = folder + "not a library.dll";
  std::ofstream(broken) << "not a library";
  SetRegString(HKEY_CURRENT_USER, kMenuEntry, nullptr, "C:\\search\\menu.htm");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", kToolbarId, "");
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", kBrokenId, "");
  RegisterClass(kToolbarId, "Tw Toolbar", library);
  RegisterClass(kBrokenId, "Tw Broken Toolbar", broken);
  const std::string button = std::string("SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\") + kButtonId;
  SetRegString(HKEY_LOCAL_MACHINE, button, "ButtonText", "Tw Button");
  SetRegString(HKEY_LOCAL_MACHINE, button, "HotIcon", library + ",1");

  TBrowserExtensionsPage page(context, frame, kExtensionPage);
  frame.Place(page);
  page.Enter();
  ASSERT_EQ(ListView_GetItemCount(page.List()), 4);
  EXPECT_EQ(test::ListRows(page.List())[0],
            (std::vector<std::string>{"Tw Search", "---", "C:\\search\\menu.htm", "IE Extend Popup Menu", ""}));
  const int toolbar = RowWith(page.List(), 1, kToolbarId);
  ASSERT_NE(toolbar, -1);
  // The short form of the server's path, whatever its length.
  char shortPath[MAX_PATH] = {};
  GetShortPathNameA(library.c_str(), shortPath, MAX_PATH);
  EXPECT_EQ(test::ListText(page.List(), toolbar, 2), shortPath);
  EXPECT_EQ(test::ListText(page.List(), RowWith(page.List(), 1, kButtonId), 0), "Tw Button");

  const std::string brokenShown = test::ListText(page.List(), RowWith(page.List(), 1, kBrokenId), 2);
  for (int row = 0; row < 4; ++row) test::CheckListRow(page.List(), row, true);
  // From the last row up: the file that is no library, then the toolbar
  // whose server answers success but leaves its value (as this test
  // library does).
  prompter.Answer(PromptAnswer::No);
  prompter.Answer(PromptAnswer::Yes);
  page.DeleteItems1Click();

  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMenuEntry));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, button));
  // The library was reached by the short name the row shows.
  EXPECT_TRUE(Exists(std::string(shortPath) + ".unregistered"));
  // The file that is no library: the tool fails, the user is told and keeps
  // the row; the toolbar whose value stayed lost its entries on the user's
  // word.
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[0].text, UnregisterFailureText(brokenShown, UnregisterResult::Failed) + "\n" +
                                        kRemoveToolbarEntriesQuestion);
  EXPECT_EQ(prompter.boxes[1].text, "Unregistering " + std::string(shortPath) + " left the toolbar's entry in place.\n" +
                                        kRemoveToolbarEntriesQuestion);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\CLSID\\") + kToolbarId));
  ASSERT_EQ(ListView_GetItemCount(page.List()), 1);
  EXPECT_EQ(test::ListText(page.List(), 0, 1), kBrokenId);
  // The menu entry and the button, and each toolbar's value and class saved
  // before its server ran.
  const auto backups = context.Backups.List();
  EXPECT_EQ(backups.size(), 6u);
  // A saved class comes back from its backup file through the system's own
  // "reg import", as a user undoing the removal would bring it back.
  const std::string brokenClass = std::string("SOFTWARE\\Classes\\CLSID\\") + kBrokenId;
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, brokenClass.c_str()), ERROR_SUCCESS);
  const auto saved = std::find_if(backups.begin(), backups.end(),
                                  [&](const TBackupEntry& backup) { return backup.Path == brokenClass; });
  ASSERT_NE(saved, backups.end());
  EXPECT_EQ(RunAndWait(context.platform.shell,
                       BuildCommandLine("C:\\windows\\system32\\reg.exe", {"import", context.Backups.FileOf(saved->Id)}),
                       ShowMode::Hide),
            0);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, brokenClass + "\\InprocServer32"));
}

}  // namespace
}  // namespace tw
