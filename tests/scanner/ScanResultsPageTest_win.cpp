// The results, Quarantine Manager and Ignore Manager views on real windows,
// over the real file system, INI files and shell under Wine: events reach
// the handlers through the controls' own notifications, and removal,
// quarantine and restore act on real files.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32Platform.h"
#include "scanner/IgnoreListPanel_win.h"
#include "scanner/QuarantineManagerPage_win.h"
#include "scanner/ScanResultsPage_win.h"
#include "tests/support/FolderLink_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before the code under test opens it. The folder must exist
// already, since ofstream makes none.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// nullopt means the file could not be opened, which keeps a missing file apart from an empty one.
// Binary mode leaves "\r\n" as two characters, which the report test counts on.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using test::ColumnCaption;
using test::Exists;
using test::ListText;
using test::MenuItemEnabled;
using test::ToolButtonEnabled;

// at() throws on a position past the end, so a menu that is too short fails the test instead of
// reading beyond it.
std::string MenuItemText(HMENU menu, int position) { return test::MenuItems(menu).at(position); }
void ClickToolButton(HWND toolBar, int index) { test::PressToolButton(toolBar, index); }

class ScanResultsPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    victims = app + "victims\\";
    CreateDirectoryA(victims.c_str(), nullptr);
    context.Signatures.ProcessDb = {"x.exe=#Spy X"};
    context.ReportHeader = header;
    context.Options.SetChecked(Preference::ReConfirm, true);
    HWND window = frame.Window();
    igList = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT | LVS_SINGLESEL, 0, 0, 300, 200, window,
                             nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = const_cast<char*>(i ? "Description" : "Infection");
      column.cx = 150;
      SendMessageA(igList, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    button9 = CreateWindowExA(0, "BUTTON", "Remove Item", WS_CHILD | WS_DISABLED, 0, 0, 80, 24, window, nullptr,
                              nullptr, nullptr);
    results = std::make_unique<TScanResultsPage>(context, frame, kScanResultsPage);
    quaPage = std::make_unique<TQuarantineManagerPage>(context, frame, kQuarantinePage);
    ignorePanel = std::make_unique<TIgnorePanel>(context.IgnoreList, context.MyIni, context.Signatures.ProcessDb,
                                                 context.prompter);
    results->Build(window);
    MoveWindow(results->Handle(), 0, 0, 880, 280, TRUE);
    quaPage->Build(window);
    MoveWindow(quaPage->Handle(), 0, 290, 880, 270, TRUE);
    ignorePanel->Attach(igList, button9);
  }
  void TearDown() override {
    results.reset();
    quaPage.reset();
  }

  void AddFinding(const char* type, const std::string& entry, const char* object = "Object") {
    context.ScanList.Add({type, object, "High", entry, kFileInfectionImage, false, {}, {}, {}, {}, {}, {}});
  }
  void ShowRows() { results->Shown(); }
  std::vector<std::string> Register() { return context.MyIni.ReadSectionValues(kQuarantineSection); }

  TScanList& scanList = context.ScanList;
  TScanReportHeader header{"v1.98", "", "Windows XP", "https://www.tidewall.example/", "support@tidewall.example"};
  std::string victims;
  HWND igList = nullptr, button9 = nullptr;
  std::unique_ptr<TScanResultsPage> results;
  std::unique_ptr<TQuarantineManagerPage> quaPage;
  std::unique_ptr<TIgnorePanel> ignorePanel;
};

TEST_F(ScanResultsPageTest, ResultsListShowsTheFindingsAndTheMenuFollowsTheHighlightedRow) {
  HWND list = results->ScanList();
  EXPECT_EQ(ColumnCaption(list, 0), "        Infection Type");
  EXPECT_EQ(ColumnCaption(list, 3), "Infection Entry");
  HMENU menu = results->PMRemove();
  const char* items[] = {"&Select All", "&Deselect All", "", "Remove Now", "", "Save Report", "Add to Ignore List"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(MenuItemText(menu, i), items[i][0] ? items[i] : "-");

  AddFinding(kRunningProcess, "nothing.exe");
  AddFinding(kFileInfection, victims + "x.exe", "(Spyware/Adware) Spy X");
  ShowRows();
  ASSERT_EQ(ListView_GetItemCount(list), 2);
  EXPECT_EQ(ListText(list, 1, 0), "File Infection");
  EXPECT_EQ(ListText(list, 1, 1), "(Spyware/Adware) Spy X");
  EXPECT_EQ(ListText(list, 1, 2), "High");
  EXPECT_EQ(ListText(list, 1, 3), victims + "x.exe");

  // The list's own notifications keep the model in step.
  test::CheckListRow(list, 1, TRUE);
  EXPECT_TRUE(scanList.Rows[1].Checked);
  ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(scanList.Selected, 1);
  HWND bar = results->ToolBar();
  EXPECT_FALSE(ToolButtonEnabled(bar, 2));
  results->Results().PMRemovePopup();
  results->Shown();
  EXPECT_TRUE(MenuItemEnabled(menu, 6));
  EXPECT_TRUE(ToolButtonEnabled(bar, 2));
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  results->Results().PMRemovePopup();
  results->Shown();
  EXPECT_FALSE(MenuItemEnabled(menu, 6));
  EXPECT_TRUE(MenuItemEnabled(menu, 3));

  // The select-all box over the header.
  SendMessageA(results->CheckBox9(), BM_CLICK, 0, 0);
  EXPECT_TRUE(scanList.Rows[0].Checked && scanList.Rows[1].Checked);
  EXPECT_TRUE(ListView_GetCheckState(list, 0));

  // A header click sorts by that column: ascending, then descending.
  NMLISTVIEW click{};
  click.hdr = {list, 0, static_cast<UINT>(LVN_COLUMNCLICK)};
  click.iItem = -1;
  click.iSubItem = 0;
  SendMessageA(results->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(ListText(list, 0, 0), "File Infection");
  SendMessageA(results->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(ListText(list, 0, 0), "Running Process");
}

TEST_F(ScanResultsPageTest, RemoveQuarantinesRealFilesKeepsBothOfOneNameAndRestoresThem) {
  CreateDirectoryA((victims + "a").c_str(), nullptr);
  CreateDirectoryA((victims + "b").c_str(), nullptr);
  WriteFile(victims + "a\\x.exe", "first");
  WriteFile(victims + "b\\x.exe", "second");
  WriteFile(victims + "kept.exe", "kept");
  AddFinding(kFileInfection, victims + "a\\x.exe");
  AddFinding(kFileInfection, victims + "b\\x.exe");
  AddFinding(kFileInfection, victims + "kept.exe");
  // A folder and a wildcard as entries: the shell must not be handed either.
  AddFinding(kFileInfection, victims.substr(0, victims.size() - 1));
  AddFinding(kFileInfection, victims + "*.exe");
  ShowRows();
  HWND list = results->ScanList();
  for (int row : {0, 1, 3, 4}) test::CheckListRow(list, row, TRUE);

  prompter.Answer(PromptAnswer::Yes);
  ClickToolButton(results->ToolBar(), 0);  // "Remove Now"

  // Rows are removed from the last to the first: b's file comes first.
  const std::string quarantine = app + "Quarantine\\";
  EXPECT_EQ(ReadFile(quarantine + "x.exe"), "second");
  EXPECT_EQ(ReadFile(quarantine + "x(2).exe"), "first");
  EXPECT_FALSE(Exists(victims + "a\\x.exe"));
  EXPECT_EQ(ReadFile(victims + "kept.exe"), "kept");
  EXPECT_EQ(Register(),
            (std::vector<std::string>{"x.exe=" + victims + "b\\", "x(2).exe=" + victims + "a\\x.exe"}));
  ASSERT_GE(prompter.boxes.size(), 3u);
  EXPECT_EQ(prompter.boxes.back().text, "Congratulations! You have removed 2 infections!");
  EXPECT_EQ(frame.shown, (std::vector<int>{kHomePage}));
  // The two entries that name no file stay, as the only rows.
  EXPECT_EQ(ListView_GetItemCount(list), 2);

  // The Quarantine Manager lists both and puts both back where they came from,
  // making the folder that has gone meanwhile.
  RemoveDirectoryA((victims + "a").c_str());
  quaPage->Refresh();
  HWND quaList = quaPage->QuaList();
  ASSERT_EQ(ListView_GetItemCount(quaList), 2);
  EXPECT_EQ(ListText(quaList, 0, 0), "x.exe");
  EXPECT_EQ(ListText(quaList, 0, 1), "(Spyware/Adware) Spy X");
  EXPECT_EQ(ListText(quaList, 0, 2), "0KB");
  EXPECT_EQ(ListText(quaList, 1, 3), victims + "a\\x.exe");
  HMENU menu = quaPage->PMQua();
  EXPECT_EQ(MenuItemText(menu, 0), "Selece All");
  EXPECT_FALSE(MenuItemEnabled(menu, 6));  // until the menu opens with a row highlighted
  test::CheckListRow(quaList, 0, TRUE);
  test::CheckListRow(quaList, 1, TRUE);
  ClickToolButton(quaPage->ToolBar(), 0);  // "Restore File"
  EXPECT_EQ(ReadFile(victims + "a\\x.exe"), "first");
  EXPECT_EQ(ReadFile(victims + "b\\x.exe"), "second");
  EXPECT_TRUE(Register().empty());
  EXPECT_EQ(ListView_GetItemCount(quaList), 0);
}

// The found file's folder swapped for a link to another after the scan, or
// after the quarantine: removal and restore on the real files refuse it and
// say so, and nothing reaches the folder the link leads to (a junction on
// Windows, a Unix link under Wine).
TEST_F(ScanResultsPageTest, AFolderSwappedForALinkIsRefusedOnTheRealFiles) {
  const std::string guarded = victims + "guarded";  // stands for a system folder
  const std::string folder = victims + "a";
  CreateDirectoryA(guarded.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteFile(guarded + "\\x.exe", "system");
  WriteFile(folder + "\\x.exe", "spy");
  const auto swap = [&] {
    ASSERT_TRUE(MoveFileA(folder.c_str(), (folder + ".old").c_str()));
    ASSERT_TRUE(test::MakeFolderLink(folder, guarded));
  };
  const auto undo = [&] {
    ASSERT_TRUE(test::RemoveFolderLink(folder));
    ASSERT_TRUE(MoveFileA((folder + ".old").c_str(), folder.c_str()));
  };
  const auto removeNow = [&] {
    test::CheckListRow(results->ScanList(), 0, TRUE);
    prompter.Answer(PromptAnswer::Yes);
    ClickToolButton(results->ToolBar(), 0);  // "Remove Now"
  };
  AddFinding(kFileInfection, folder + "\\x.exe");
  ShowRows();

  swap();
  removeNow();
  EXPECT_EQ(ReadFile(guarded + "\\x.exe"), "system");
  EXPECT_EQ(ReadFile(folder + ".old\\x.exe"), "spy");
  EXPECT_TRUE(Register().empty());
  ASSERT_FALSE(prompter.boxes.empty());
  EXPECT_NE(prompter.boxes.back().text.find("the path now leads through a junction or link"), std::string::npos)
      << prompter.boxes.back().text;

  undo();
  removeNow();
  ASSERT_EQ(ReadFile(app + "Quarantine\\x.exe"), "spy");
  ASSERT_TRUE(DeleteFileA((guarded + "\\x.exe").c_str()));  // a restore through the link would put it there
  swap();
  quaPage->Refresh();
  test::CheckListRow(quaPage->QuaList(), 0, TRUE);
  ClickToolButton(quaPage->ToolBar(), 0);  // "Restore File"
  EXPECT_FALSE(Exists(guarded + "\\x.exe"));
  EXPECT_EQ(ReadFile(app + "Quarantine\\x.exe"), "spy");
  EXPECT_EQ(Register().size(), 1u);
  EXPECT_NE(prompter.boxes.back().text.find("a folder on the way there is a junction or link"), std::string::npos)
      << prompter.boxes.back().text;
  undo();
}

TEST_F(ScanResultsPageTest, DeleteModeAndTheReportFile) {
  context.FileRemovalMode = kFileRemovalDelete;
  context.Options.SetChecked(Preference::ReConfirm, false);
  WriteFile(victims + "x.exe", "x");
  AddFinding(kFileInfection, victims + "x.exe");
  AddFinding(kRunningProcess, "nothing.exe");
  ShowRows();

  const std::string report = app + "report.txt";
  prompter.SaveFile(report);
  ClickToolButton(results->ToolBar(), 1);  // "Save Report"
  const auto text = ReadFile(report);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 22), "Tidewall Scan Report\r\n");
  EXPECT_NE(text->find("\r\nGenerated on "), std::string::npos);
  EXPECT_NE(text->find("\r\nFile Infection          Object    High   " + victims + "x.exe\r\n"), std::string::npos);

  test::CheckListRow(results->ScanList(), 0, TRUE);
  ClickToolButton(results->ToolBar(), 0);
  EXPECT_FALSE(Exists(victims + "x.exe"));
  EXPECT_FALSE(Exists(app + "Quarantine"));
  EXPECT_TRUE(Register().empty());
}

TEST_F(ScanResultsPageTest, IgnoreListFromTheResultsToTheOptionsPanel) {
  AddFinding(kFileInfection, victims + "trusted.exe", "(Unknown)");
  ShowRows();
  test::CheckListRow(results->ScanList(), 0, TRUE);
  prompter.Answer(PromptAnswer::Yes);
  ClickToolButton(results->ToolBar(), 2);  // "Add To Ignore List"
  EXPECT_EQ(ListView_GetItemCount(results->ScanList()), 0);
  ignorePanel->Refresh();
  ASSERT_EQ(ListView_GetItemCount(igList), 1);
  EXPECT_EQ(ListText(igList, 0, 0), victims + "trusted.exe");
  EXPECT_TRUE(context.IgnoreList.IsIgnored(victims + "TRUSTED.EXE"));

  // Reloaded from Common.ini, then removed through the panel.
  ignorePanel->Reload();
  ASSERT_EQ(ListView_GetItemCount(igList), 1);
  ListView_SetItemState(igList, 0, LVIS_SELECTED, LVIS_SELECTED);
  ignorePanel->IgListClick();
  EXPECT_TRUE(IsWindowEnabled(button9));
  prompter.Answer(PromptAnswer::Yes);
  ignorePanel->Button9Click();
  EXPECT_EQ(ListView_GetItemCount(igList), 0);
  EXPECT_FALSE(IsWindowEnabled(button9));
  EXPECT_TRUE(context.MyIni.ReadSectionValues(kIgnoreSection).empty());
}

// The shared sort rule compares with the user's locale, ignoring case.
TEST(SystemCollation, ComparesAsTheUserLocaleIgnoringCase) {
  const TextCollation& collation = SystemCollation();
  EXPECT_EQ(collation.CompareNoCase("Tidewall", "TIDEWALL"), 0);
  // Digits are compared as text, one by one: "1" comes before "9", whatever the numbers are worth.
  EXPECT_LT(collation.CompareNoCase("10", "9"), 0);
  // A comparison by byte value would put "B" (66) before "a" (97).
  EXPECT_LT(collation.CompareNoCase("alpha", "Beta"), 0);
}

}  // namespace
}  // namespace tw
