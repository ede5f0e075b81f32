// The shell extensions, installed software and file associations pages and
// the file sweeper on real windows over the real registry, shell and file
// system under Wine: a seeded entry is listed, its removal or overwrite is
// saved first and put back by "reg import", the uninstaller runs while the
// page waits and keeps answering, the sweeper leaves its request with Windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <fstream>
#include <iterator>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32Platform.h"
#include "routines/ShellRoutines.h"
#include "systools/FileAssociationsPage_win.h"
#include "systools/InstalledSoftwarePage_win.h"
#include "systools/ScheduledTasksPage_win.h"
#include "systools/ShellExtensionsPage_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

constexpr char kHandlers[] = "*\\shellex\\ContextMenuHandlers\\TwSpyMenu";
constexpr char kHandlerId[] = "{0B1C2D3E-0000-4000-8000-00AA00BB00CC}";
constexpr char kTxtCommand[] = "txtfile\\shell\\open\\command";

using test::ColumnCaption;
using test::Exists;
using test::ProgramFolder;
using test::RowWith;
using test::SelectListRow;
using testing::RunningUnderWine;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Default(HKEY root, const std::string& path) {
  char text[512] = {};
  DWORD size = sizeof text;
  if (RegGetValueA(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return "(none)";
  return text;
}

class SystemToolsPagesTest : public test::RealAppTest {
 protected:
  // Runs "reg import" of the newest backup, as a user undoing the fix would.
  void ImportNewestBackup() {
    const auto backups = context.Backups.List();
    ASSERT_FALSE(backups.empty());
    const std::string file = context.Backups.FileOf(backups.back().Id);
    ASSERT_TRUE(Exists(file)) << file;
    EXPECT_EQ(RunAndWait(context.platform.shell, BuildCommandLine("C:\\windows\\system32\\reg.exe", {"import", file}),
                         ShowMode::Hide),
              0);
  }
};

TEST_F(SystemToolsPagesTest, AContextMenuHandlerIsListedRemovedAndPutBackFromItsBackup) {
  test::SetRegString(HKEY_CLASSES_ROOT, kHandlers, nullptr, kHandlerId);
  TShellExtensionsPage page(context, frame, kShellExtensionPage);
  frame.Place(page);
  page.Enter();
  const int row = RowWith(page.List(), 1, "TwSpyMenu");
  ASSERT_NE(row, -1);
  EXPECT_EQ(test::ListRows(page.List())[static_cast<size_t>(row)],
            (std::vector<std::string>{"All File(ContextMenu)", "TwSpyMenu", kHandlerId,
                                      std::string("\\") + kHandlers, ""}));
  EXPECT_EQ(page.Text().Rows.size(), static_cast<size_t>(ListView_GetItemCount(page.List())));

  SelectListRow(page.List(), row);
  EXPECT_TRUE(test::ToolButtonEnabled(page.ToolBar(), 1));
  test::PressToolButton(page.ToolBar(), 1);  // "Remove"
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, kHandlers), "(none)");
  EXPECT_EQ(RowWith(page.List(), 1, "TwSpyMenu"), -1);
  EXPECT_TRUE(prompter.boxes.empty());

  ImportNewestBackup();
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, kHandlers), kHandlerId);
}

// A task registered from our own XML through the real Task Scheduler: listed
// with its folder, author and warnings, switched, deleted with its
// definition saved, and registered again from that backup.
TEST_F(SystemToolsPagesTest, ARegisteredTaskIsListedSwitchedDeletedAndRestored) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  const std::string path = "\\Tidewall Tests\\Updater";
  context.tasks.Register(path, R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo><Author>Tidewall Tests</Author></RegistrationInfo>
  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>
  <Settings><Enabled>true</Enabled><Hidden>true</Hidden></Settings>
  <Actions Context="Author"><Exec><Command>C:\Tidewall Tests\updater.exe</Command></Exec></Actions>
</Task>)");
  TScheduledTasksPage page(context, frame, kScheduledTasksPage);
  frame.Place(page);
  page.Enter();
  EXPECT_EQ(ColumnCaption(page.List(), 6), "Analysis");
  int row = RowWith(page.List(), 0, "Updater");
  ASSERT_NE(row, -1) << "a hidden task is listed";
  std::vector<std::string> cells = test::ListRows(page.List())[static_cast<size_t>(row)];
  EXPECT_EQ(cells[1], "\\Tidewall Tests");
  EXPECT_EQ(cells[4], "Tidewall Tests");
  EXPECT_EQ(cells[5], "Enabled");
  EXPECT_NE(cells[6].find("Hidden task"), std::string::npos) << cells[6];
  if (!RunningUnderWine()) {
    EXPECT_EQ(cells[2], "C:\\Tidewall Tests\\updater.exe");
    EXPECT_EQ(cells[3], "At logon");
    EXPECT_NE(cells[6].find("Missing file"), std::string::npos) << cells[6];
  }
  EXPECT_EQ(page.Text().Rows.size(), static_cast<size_t>(ListView_GetItemCount(page.List())));

  SelectListRow(page.List(), row);
  EXPECT_TRUE(test::ToolButtonEnabled(page.ToolBar(), 1));
  EXPECT_FALSE(test::ToolButtonEnabled(page.ToolBar(), 2));
  test::PressToolButton(page.ToolBar(), 1);  // "Disable"
  row = RowWith(page.List(), 0, "Updater");
  ASSERT_NE(row, -1);
  if (RunningUnderWine()) {
    // Wine's Task Scheduler takes the change and makes none: told, not counted as done.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_NE(prompter.boxes[0].text.find("was not disabled"), std::string::npos) << prompter.boxes[0].text;
    EXPECT_EQ(test::ListRows(page.List())[static_cast<size_t>(row)][5], "Enabled");
    prompter.boxes.clear();
  } else {
    EXPECT_EQ(test::ListRows(page.List())[static_cast<size_t>(row)][5], "Disabled");
  }

  SelectListRow(page.List(), row);
  prompter.Answer(PromptAnswer::Yes);
  test::PressToolButton(page.ToolBar(), 3);  // "Delete"
  EXPECT_EQ(RowWith(page.List(), 0, "Updater"), -1);
  ASSERT_EQ(prompter.boxes.size(), 1u) << "asked once: not one of Windows' own";
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::Task);
  EXPECT_TRUE(Exists(context.Backups.FileOf(backups[0].Id)));

  context.Backups.Restore(backups[0].Id);
  page.Refresh1Click();
  row = RowWith(page.List(), 0, "Updater");
  ASSERT_NE(row, -1) << "registered again from the backup";
  EXPECT_EQ(test::ListRows(page.List())[static_cast<size_t>(row)][4], "Tidewall Tests");
  context.tasks.Delete(path);
  if (com) CoUninitialize();
}

TEST_F(SystemToolsPagesTest, OnACleanSystemNoAssociationIsFlagged) {
  TFileAssociationsPage page(context, frame, kAssociationPage);
  page.Refresh();
  for (const auto& row : page.Text().Rows) EXPECT_NE(row[2], "Distrustful setting.Be careful !") << row[0];
  EXPECT_TRUE(context.HijackList.Rows().empty());
}

TEST_F(SystemToolsPagesTest, AModifiedTextAssociationIsFlaggedRestoredAndPutBackFromItsBackup) {
  const std::string spy = "C:\\spy\\spy.exe %1";
  test::SetRegString(HKEY_CLASSES_ROOT, kTxtCommand, nullptr, spy);
  TFileAssociationsPage page(context, frame, kAssociationPage);
  frame.Place(page);
  page.Enter();
  ASSERT_EQ(ListView_GetItemCount(page.List()), 20);
  EXPECT_EQ(test::ListText(page.List(), 7, 1), spy);
  EXPECT_EQ(test::ListText(page.List(), 7, 2), "Distrustful setting.Be careful !");
  // Wine's own settings of the other system types pass.
  EXPECT_EQ(test::ListText(page.List(), 8, 2), "All Right");
  EXPECT_EQ(test::ListText(page.List(), 1, 2), "All Right");

  SelectListRow(page.List(), 7);
  page.RunCommand(200);  // "Restore Defaults"
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, kTxtCommand), "NOTEPAD.EXE %1");
  EXPECT_EQ(test::ListText(page.List(), 7, 2), "All Right");

  ImportNewestBackup();
  EXPECT_EQ(Default(HKEY_CLASSES_ROOT, kTxtCommand), spy);
}

TEST_F(SystemToolsPagesTest, UninstallRunsTheEntrysUninstallerAndAnswersItsBroadcastWhileWaiting) {
  // An unquoted path with blanks, and a program where Windows would look
  // first if the command were passed on unquoted.
  const std::string folder = app + "Test Program\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string uninstaller = folder + "un install.exe";
  const std::string decoy = app + "Test.exe";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testuninstaller.exe").c_str(), uninstaller.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testuninstaller.exe").c_str(), decoy.c_str(), FALSE));
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TwTestProgram";
  HKEY entry = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &entry, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"DisplayName", "TW Test Program"},
                                   {"UninstallString", uninstaller + " TwTestProgram"},
                                   {"Publisher", "Tidewall Tests"}})
    RegSetValueExA(entry, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  RegCloseKey(entry);

  TInstalledSoftwarePage page(context, frame, kSoftwarePage);
  // As the main window does: filled on entry, built when first shown.
  page.Enter();
  frame.Place(page);
  page.Shown();
  const int row = RowWith(page.List(), 0, "TW Test Program");
  ASSERT_NE(row, -1);
  EXPECT_EQ(test::ListText(page.List(), row, 1), "Tidewall Tests");
  EXPECT_EQ(test::ListText(page.List(), row, 3), "64-bit");
  EXPECT_EQ(ColumnCaption(page.List(), 0),
            "Installed Software (Total " + std::to_string(ListView_GetItemCount(page.List())) + ")");

  SelectListRow(page.List(), row);
  page.Uninstall1Click();

  ASSERT_TRUE(Exists(uninstaller + ".ran"));
  EXPECT_FALSE(Exists(decoy + ".ran"));
  // The broadcast reached this test's window too, and was answered at once.
  EXPECT_LT(std::stoi(ReadFile(uninstaller + ".ran")), 5000);
  EXPECT_EQ(frame.hints.front(), "Waiting for the uninstaller of TW Test Program to end...");
  EXPECT_EQ(frame.hints.back(), "Done");
  EXPECT_FALSE(page.Waiting());
  EXPECT_TRUE(IsWindowEnabled(page.Handle()));
  EXPECT_EQ(RowWith(page.List(), 0, "TW Test Program"), -1);
}

// An uninstaller that hands over to a copy of itself in the temporary folder
// and ends at once: the page waits for the copy, so the list it reads again
// no longer holds the entry the copy removed.
TEST_F(SystemToolsPagesTest, UninstallWaitsForTheCopyAnUninstallerHandsOverTo) {
  const std::string uninstaller = app + "relaunching.exe";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testuninstaller.exe").c_str(), uninstaller.c_str(), FALSE));
  const std::string entry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TwRelaunching";
  test::SetRegString(HKEY_LOCAL_MACHINE, entry, "DisplayName", "TW Relaunching Program");
  test::SetRegString(HKEY_LOCAL_MACHINE, entry, "UninstallString", uninstaller + " /relaunch TwRelaunching");
  TInstalledSoftwarePage page(context, frame, kSoftwarePage);
  page.Enter();
  frame.Place(page);
  page.Shown();
  const int row = RowWith(page.List(), 0, "TW Relaunching Program");
  ASSERT_NE(row, -1);
  SelectListRow(page.List(), row);
  page.Uninstall1Click();
  EXPECT_EQ(RowWith(page.List(), 0, "TW Relaunching Program"), -1) << "refreshed before the copy had ended";
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(SystemToolsPagesTest, TheSweeperLeavesTheFileWithWindowsForTheNextRestart) {
  const std::string victim = app + "locked.dll";
  std::ofstream(victim) << "MZ";
  TInstalledSoftwarePage page(context, frame, kSoftwarePage);
  prompter.OpenFile(victim);
  EXPECT_TRUE(page.RunAction(PageAction::FileSweeper));
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[1].text, "The selected file will be remove next time the computer is rebooted.");

  char pending[8192] = {};
  DWORD size = sizeof pending;
  ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                         "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, pending, &size),
            ERROR_SUCCESS);
  const std::string operations(pending, size);
  EXPECT_NE(operations.find(victim), std::string::npos);
  EXPECT_TRUE(Exists(victim));
}

}  // namespace
}  // namespace tw
