// The Process Manager page on a real window over the real system (under
// Wine): a windowless program of ours, copied under a spyware's name, is
// listed with its modules, ended by its identifier and removed into the
// quarantine through the page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "proctools/ProcessManagerPage_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ShutOutProcess_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

using test::ListRows;
using test::MenuItems;

using test::ProgramFolder;

int CellImage(HWND list, int row, int column) {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iSubItem = column;
  return ListView_GetItem(list, &item) ? item.iImage : -2;
}

class ProcessManagerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    program = app + "bin\\spyhelper.exe";
    CreateDirectoryA((app + "bin").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testhelper.exe").c_str(), program.c_str(), FALSE));
    // Started windowless; it says when it has loaded.
    static std::atomic<int> counter{0};
    const std::string base = "Local\\tw-page-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
    std::string command = "\"" + program + "\" idle " + base;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &helper));
    const HANDLE waitFor[] = {ready, helper.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0);
    CloseHandle(ready);
    context.Signatures.ProcessDb = {"spyhelper.exe=#Test Spy"};
    page = PlacePage<TProcessManagerPage>(kProcessPage);
  }
  void TearDown() override {
    page.reset();
    TerminateProcess(helper.hProcess, 0);
    WaitForSingleObject(helper.hProcess, 5000);
    CloseHandle(helper.hProcess);
    CloseHandle(helper.hThread);
  }
  // The list's position of the helper's row (or another process's); -1 when absent.
  int OurRow(uint32_t id = 0) {
    const auto rows = ListRows(page->ProList());
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].at(1) == std::to_string(id ? id : helper.dwProcessId)) return static_cast<int>(i);
    return -1;
  }
  // As the keyboard would: the list's own selection, then what opening the menu does.
  void SelectOurRow(uint32_t id = 0) {
    const int row = OurRow(id);
    ASSERT_GE(row, 0);
    test::SelectListRow(page->ProList(), row);
    page->Shown();
  }
  bool Ended() const { return WaitForSingleObject(helper.hProcess, 0) == WAIT_OBJECT_0; }

  std::unique_ptr<TProcessManagerPage> page;
  std::string program;
  PROCESS_INFORMATION helper{};
};

TEST_F(ProcessManagerPageTest, ListsOurProcessWithItsModulesAndEndsItByIdentifier) {
  EXPECT_EQ(MenuItems(page->PMProcess()),
            (std::vector<std::string>{"&Terminate Process", "Delete File", "-", "Refresh", "-", "File Property",
                                      "&Open Directory"}));
  page->Refresh();
  EXPECT_FALSE(test::MenuItemEnabled(page->PMProcess(), 0));
  EXPECT_FALSE(test::ToolButtonEnabled(page->ToolBar(), 1));
  const int row = OurRow();
  ASSERT_GE(row, 0);
  const auto rows = ListRows(page->ProList());
  EXPECT_TRUE(AsciiEqualsNoCase(rows[row][0], "spyhelper.exe")) << rows[row][0];
  EXPECT_TRUE(rows[row][2].ends_with(" KB")) << rows[row][2];
  EXPECT_EQ(rows[row][3], "(Spyware/Adware) Test Spy");
  // Spyware's marker is the red error sign.
  EXPECT_EQ(CellImage(page->ProList(), row, 3), 7);
  // This test program is listed too, and never the kernel's processes.
  bool self = false;
  for (const auto& r : rows) {
    self = self || r[1] == std::to_string(GetCurrentProcessId());
    EXPECT_NE(r[1], "0");
    EXPECT_NE(r[1], "4");
  }
  EXPECT_TRUE(self);

  // The module list follows the selection: the program first, Wine's own
  // libraries carrying the system maker's name.
  SelectOurRow();
  EXPECT_TRUE(test::MenuItemEnabled(page->PMProcess(), 0));
  EXPECT_TRUE(test::ToolButtonEnabled(page->ToolBar(), 1));
  const auto modules = ListRows(page->ModuleList());
  ASSERT_GE(modules.size(), 2u);
  EXPECT_TRUE(AsciiEqualsNoCase(modules[0][0], program)) << modules[0][0];
  EXPECT_EQ(modules[0][3], "(Spyware/Adware) Test Spy");
  EXPECT_EQ(CellImage(page->ModuleList(), 0, 3), 7);
  bool systemFile = false;
  for (size_t i = 0; i < modules.size(); ++i) {
    EXPECT_GE(modules[i][2].size(), 8u) << modules[i][0];
    if (modules[i][3] == "Windows System File") {
      systemFile = true;
      EXPECT_EQ(CellImage(page->ModuleList(), static_cast<int>(i), 3), 12);
    }
  }
  EXPECT_TRUE(systemFile);
  EXPECT_EQ(page->ModuleText().Rows.size(), modules.size());

  prompter.Answer(PromptAnswer::Yes);
  page->RunCommand(test::ToolButtonCommand(page->ToolBar(), 1));  // "Kill Process"
  EXPECT_TRUE(Ended());
  EXPECT_EQ(OurRow(), -1);
  EXPECT_TRUE(ListRows(page->ModuleList()).empty());
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Are you sure to kill this process?"});
  EXPECT_EQ(frame.hints.back(), "Done");
}

// Wine runs the service control manager as services.exe from the system
// folder, as Windows does: the page refuses to end it, unasked.
TEST_F(ProcessManagerPageTest, KillRefusesWindowsOwnProcessesUnasked) {
  page->Refresh();
  const auto rows = ListRows(page->ProList());
  const auto services = std::find_if(rows.begin(), rows.end(),
                                     [](const std::vector<std::string>& r) { return AsciiEqualsNoCase(r[0], "services.exe"); });
  ASSERT_NE(services, rows.end());
  const std::string id = (*services)[1];
  SelectOurRow(static_cast<uint32_t>(std::stoul(id)));
  page->RunCommand(test::ToolButtonCommand(page->ToolBar(), 1));  // "Kill Process"
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Windows cannot run without the process " + (*services)[0] +
                                                       " (ID " + id + "); nothing was ended."});
  EXPECT_GE(OurRow(static_cast<uint32_t>(std::stoul(id))), 0);
}

TEST_F(ProcessManagerPageTest, AProcessThatEndedMeanwhileIsToldAndNotCountedAsDone) {
  page->Refresh();
  SelectOurRow();
  ASSERT_TRUE(TerminateProcess(helper.hProcess, 0));
  ASSERT_EQ(WaitForSingleObject(helper.hProcess, 5000), WAIT_OBJECT_0);
  page->RunCommand(test::ToolButtonCommand(page->ToolBar(), 1));  // "Kill Process"
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_TRUE(prompter.boxes[0].text.ends_with(" (ID " + std::to_string(helper.dwProcessId) +
                                               ") has already ended; nothing was ended."))
      << prompter.boxes[0].text;
  EXPECT_TRUE(std::find(frame.hints.begin(), frame.hints.end(), "Done") == frame.hints.end());
  EXPECT_EQ(OurRow(), -1);
}

// Under Wine the refusal comes from the process's own security, not from
// rights this program lacks, so the texts are an administrator's (Wine runs
// as root), as for a protected process on Windows. (Windows would open this
// one for an administrator, with the debug privilege the page switches on.)
TEST_F(ProcessManagerPageTest, AProcessThatRefusesToBeOpenedIsListedByNameAndLeftAlone) {
  const test::ShutOutProcess shutOut(program);
  ASSERT_NE(shutOut.Id(), 0u);
  page->Refresh();
  const int row = OurRow(shutOut.Id());
  ASSERT_GE(row, 0);
  const auto rows = ListRows(page->ProList());
  EXPECT_TRUE(AsciiEqualsNoCase(rows[row][0], "spyhelper.exe")) << rows[row][0];
  EXPECT_EQ(rows[row][2], "Access denied");
  EXPECT_EQ(rows[row][3], "(Spyware/Adware) Test Spy");
  EXPECT_EQ(CellImage(page->ProList(), row, 3), 7);

  SelectOurRow(shutOut.Id());
  EXPECT_EQ(ListRows(page->ModuleList()),
            (std::vector<std::vector<std::string>>{{"Access denied", "", "", "Protected process", ""}}));
  page->RunCommand(test::ToolButtonCommand(page->ToolBar(), 1));  // "Kill Process"
  SelectOurRow(shutOut.Id());
  page->DeleteFile2Click();
  const std::string told = " (ID " + std::to_string(shutOut.Id()) + ") refuses to be read, even by an administrator; ";
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_NE(prompter.boxes[0].text.find(told + "nothing was ended."), std::string::npos) << prompter.boxes[0].text;
  EXPECT_NE(prompter.boxes[1].text.find(told + "nothing was removed."), std::string::npos) << prompter.boxes[1].text;
  EXPECT_TRUE(std::find(frame.hints.begin(), frame.hints.end(), "Done") == frame.hints.end());
  EXPECT_TRUE(shutOut.Running());
  EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProcessManagerPageTest, DeleteFileAsksThenEndsTheProcessAndQuarantinesItsFile) {
  page->Refresh();
  SelectOurRow();
  prompter.Answer(PromptAnswer::No);
  page->DeleteFile2Click();
  EXPECT_FALSE(Ended());
  EXPECT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);

  SelectOurRow();
  prompter.Answer(PromptAnswer::Yes);
  page->DeleteFile2Click();
  ASSERT_EQ(prompter.boxes.size(), 2u) << prompter.boxes.back().text;
  EXPECT_EQ(prompter.boxes[1].text, "Are you sure to remove this file?");
  EXPECT_TRUE(Ended());
  EXPECT_EQ(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(context.Quarantine.ReadRegister().size(), 1u);
  EXPECT_NE(GetFileAttributesA((context.Quarantine.Folder() + "\\spyhelper.exe").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(OurRow(), -1);
}

}  // namespace
}  // namespace tw
