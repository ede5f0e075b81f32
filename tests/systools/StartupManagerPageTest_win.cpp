// The Startup page and its item dialog on real windows, over the real
// registry, INI files, Startup folders and shell under Wine: a seeded system
// is listed whole, set aside and brought back where each entry came from,
// and a deletion's backup file is something the system's own registry tool
// can import.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32Platform.h"
#include "routines/ShellRoutines.h"
#include "signatures/SignatureSet.h"
#include "systools/StartupManagerPage_win.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SignedFiles_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceEx[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kLoadKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\Load";
constexpr char kHkcu[] = "HKEY_CURRENT_USER\\";
constexpr char kHklm[] = "HKEY_LOCAL_MACHINE\\";
// By full path: a reg.exe in the current folder would win otherwise.
constexpr char kRegExe[] = "C:\\windows\\system32\\reg.exe";

struct Value {
  DWORD type;
  std::string data;
  bool operator==(const Value&) const = default;
};
void PrintTo(const Value& value, std::ostream* out) { *out << "type " << value.type << " \"" << value.data << "\""; }

void SetValue(HKEY root, const char* key, const char* name, DWORD type, const std::string& data) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
  RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(type == REG_DWORD ? 4 : data.size() + 1));
  RegCloseKey(handle);
}

std::optional<Value> GetValue(HKEY root, const char* key, const char* name, REGSAM view = 0) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return std::nullopt;
  char data[1024] = {};
  DWORD size = sizeof data - 1, type = 0;
  const LONG status = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return Value{type, data};
}

void DeleteValue(HKEY root, const char* key, const char* name, REGSAM view = 0) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS) return;
  RegDeleteValueA(handle, name);
  RegCloseKey(handle);
}

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path);
  return std::string(path) + "\\";
}

using test::Exists;

std::vector<std::string> FilesIn(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

using test::WindowText;

// The pixels of the state picture the list draws for `row`.
std::vector<COLORREF> StatePicture(HWND list, int row) {
  const int image = static_cast<int>((ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) >> 12)) - 1;
  HIMAGELIST images = ListView_GetImageList(list, LVSIL_STATE);
  int width = 0, height = 0;
  ImageList_GetIconSize(images, &width, &height);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  ImageList_Draw(images, image, dc, 0, 0, ILD_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

using test::ProgramFolder;

class StartupManagerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    userStartup = SpecialFolder(CSIDL_STARTUP);
    commonStartup = SpecialFolder(CSIDL_COMMON_STARTUP);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    winIni = std::string(windows) + "\\win.ini";
  }
  void TearDown() override {
    page.reset();
    DeleteValue(HKEY_CURRENT_USER, kRun, "TwUser");
    DeleteValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine");
    DeleteValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy");
    DeleteValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy", KEY_WOW64_32KEY);
    DeleteValue(HKEY_CURRENT_USER, kRun, "TwMachine");
    for (const std::string& name : systemPrograms) DeleteValue(HKEY_CURRENT_USER, kRun, name.c_str());
    for (const std::string& name : userRunNames) DeleteValue(HKEY_CURRENT_USER, kRun, name.c_str());
    DeleteValue(HKEY_CURRENT_USER, kRunOnce, "TwOnce");
    DeleteValue(HKEY_CURRENT_USER, kRun, "TwPadded");
    DeleteValue(HKEY_CURRENT_USER, kRunOnceEx, "Flags");
    DeleteValue(HKEY_CURRENT_USER, kRunOnceEx, "TwEx");
    DeleteValue(HKEY_CURRENT_USER, kLoadKey, "TwLater");
    WritePrivateProfileStringA("windows", "load", nullptr, winIni.c_str());
    for (const std::string& file : {userStartup + "TwUserLink.lnk", commonStartup + "TwCommonLink.lnk"})
      DeleteFileA(file.c_str());
  }

  // Run values in both roots, a RunOnce entry, a value that is not text
  // ahead of a text one in RunOnceEx, an expandable value in a later
  // location, a Win.ini "load" line and a shortcut in each Startup folder.
  void Seed() {
    SetValue(HKEY_CURRENT_USER, kRun, "TwUser", REG_SZ, "\"C:\\Program Files\\Tw\\user app.exe\" /min");
    SetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine", REG_SZ, "C:\\Tw\\machine.exe");
    SetValue(HKEY_CURRENT_USER, kRunOnce, "TwOnce", REG_SZ, "C:\\Tw\\once.exe /q");
    SetValue(HKEY_CURRENT_USER, kRunOnceEx, "Flags", REG_DWORD, std::string("\x20\0\0\0", 4));
    SetValue(HKEY_CURRENT_USER, kRunOnceEx, "TwEx", REG_SZ, "C:\\Tw\\ex.exe");
    SetValue(HKEY_CURRENT_USER, kLoadKey, "TwLater", REG_EXPAND_SZ, "%SystemRoot%\\later.exe");
    WritePrivateProfileStringA("windows", "load", "C:\\Tw\\winload.exe", winIni.c_str());
    target.MakeShortcut(userStartup + "TwUserLink.lnk", "C:\\Tw\\userlink.exe", "-a");
    target.MakeShortcut(commonStartup + "TwCommonLink.lnk", "C:\\Tw\\commonlink.exe", "");
  }

  void CreatePage() {
    page = PlacePage<TStartupManagerPage>(kStartupPage);
    page->Refresh();
  }
  HWND List() const { return page->StartupList(); }
  std::vector<std::vector<std::string>> Rows() const { return test::ListRows(List()); }
  // The row of `name`, in the key or place `location` starts with.
  int RowOf(const std::string& name, const std::string& location = "") const {
    const auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == name && rows[i][2].starts_with(location)) return static_cast<int>(i);
    return -1;
  }
  bool RowChecked(const std::string& name) const { return ListView_GetCheckState(List(), RowOf(name)) != 0; }
  void Select(int row) { test::SelectListRow(List(), row); }
  void Save() {
    test::PressToolButton(page->ToolBar(), 0);
    ASSERT_FALSE(prompter.boxes.empty());
    EXPECT_EQ(prompter.boxes.back().text, kStartupSavedText);
  }
  // Opens the dialog in Remove mode on `name`'s row, as "Delete Item" does;
  // `commands` are the buttons the user then presses, in order.
  void DeleteThroughDialog(const std::string& name, std::vector<int> commands, bool deleteEntry = true,
                           const std::string& location = "") {
    Select(RowOf(name, location));
    TForm2& form2 = page->Form2();
    SendMessageA(form2.CheckBox2(), BM_SETCHECK, deleteEntry ? BST_CHECKED : BST_UNCHECKED, 0);
    for (int command : commands) PostMessageA(form2.Handle(), WM_COMMAND, command, 0);
    test::PressToolButton(page->ToolBar(), 2);
  }

  testing::Win32Target target;
  std::unique_ptr<TStartupManagerPage> page;
  std::string userStartup, commonStartup, winIni;
  std::vector<std::string> systemPrograms;
  std::vector<std::string> userRunNames;  // more values of HKCU's Run key a test made
};

TEST_F(StartupManagerPageTest, ListsEverySeededEntryWhereItLives) {
  Seed();
  CreatePage();
  const std::string run = std::string(kRun) + "\\";
  const std::vector<std::vector<std::string>> expected = {
      {"TwUser", "\"C:\\Program Files\\Tw\\user app.exe\" /min", kHkcu + run},
      {"TwMachine", "C:\\Tw\\machine.exe", kHklm + run},
      {"TwOnce", "C:\\Tw\\once.exe /q", kHkcu + std::string(kRunOnce) + "\\"},
      // The flags value before it neither shows nor stops the locations after it.
      {"TwEx", "C:\\Tw\\ex.exe", kHkcu + std::string(kRunOnceEx)},
      {"TwLater", "%SystemRoot%\\later.exe", kHkcu + std::string(kLoadKey) + "\\"},
      {"C:\\Tw\\winload.exe", "C:\\Tw\\winload.exe", "Win.ini"},
      {"TwUserLink", "C:\\Tw\\userlink.exe -a", "Startup Menu"},
      {"TwCommonLink", "C:\\Tw\\commonlink.exe ", "Common_Startup Menu"},
  };
  const auto rows = Rows();
  for (const auto& want : expected) {
    SCOPED_TRACE(want[0]);
    const int row = RowOf(want[0]);
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows[row][1], want[1]);
    EXPECT_EQ(rows[row][2], want[2]);
    EXPECT_EQ(rows[row][3], "(Unknown)");
    EXPECT_TRUE(RowChecked(want[0]));
  }
  EXPECT_EQ(RowOf("Flags"), -1);
}

// Run values naming the test's signed programs: the page lists them at once
// and the worker's verdicts reach the Signer column while the window runs,
// before anything asks for the page's text; the text then says the same.
TEST_F(StartupManagerPageTest, TheSignerColumnFillsInFromTheWorker) {
  ASSERT_TRUE(test::InstallTestRoot());
  const test::TSignedFiles files = test::SignedFiles();
  const struct {
    const char* name;
    std::string file;
    std::string signer;
  } cases[] = {
      {"TwSigned", files.signedFile, std::string("Signed: ") + test::kTestSigner},
      {"TwTampered", files.tampered, "Signature invalid"},
      {"TwStranger", files.unknownRoot, "Signature invalid"},
      {"TwUnsigned", files.unsigned_, "Not signed"},
      {"TwGone", files.missing, "File missing"},
  };
  for (const auto& c : cases) {
    SetValue(HKEY_CURRENT_USER, kRun, c.name, REG_SZ, "\"" + c.file + "\" -tray");
    userRunNames.push_back(c.name);
  }
  CreatePage();
  for (const auto& c : cases) ASSERT_GE(RowOf(c.name), 0) << c.name;
  constexpr int kSigner = 4;
  EXPECT_TRUE(test::PumpUntil([&] {
    const auto rows = Rows();
    for (const auto& c : cases)
      if (rows[static_cast<size_t>(RowOf(c.name))][kSigner] == kSignerChecking) return false;
    return true;
  })) << "the worker's verdicts never reached the list";
  const auto rows = Rows();
  for (const auto& c : cases) EXPECT_EQ(rows[static_cast<size_t>(RowOf(c.name))][kSigner], c.signer) << c.name;

  const TPageText text = page->Text();
  EXPECT_EQ(text.Columns.back(), "Signer");
  for (const auto& c : cases) EXPECT_EQ(text.Rows[static_cast<size_t>(RowOf(c.name))][kSigner], c.signer) << c.name;

  // Clicks on the column's header sort the list by those verdicts, one way
  // and then the other.
  const auto clickSigner = [&] {
    NMLISTVIEW click{};
    click.hdr = {List(), 101, LVN_COLUMNCLICK};
    click.iSubItem = kSigner;
    SendMessageA(page->Handle(), WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&click));
    std::vector<std::string> ours;
    for (const auto& row : Rows())
      for (const auto& c : cases)
        if (row[0] == c.name) ours.push_back(row[kSigner]);
    return ours;
  };
  std::vector<std::string> ascending{cases[0].signer, "Signature invalid", "Signature invalid", "Not signed",
                                     "File missing"};
  EXPECT_EQ(clickSigner(), ascending);
  EXPECT_EQ(clickSigner(), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

// The Options page's "Hide entries signed by Microsoft" changes what the
// list may hold: a page shown after the change fills again, one shown with
// the option as it was keeps its rows.
TEST_F(StartupManagerPageTest, APageShownAfterTheMicrosoftOptionChangedFillsAgain) {
  page = PlacePage<TStartupManagerPage>(kStartupPage);
  page->Enter();
  SetValue(HKEY_CURRENT_USER, kRun, "TwUser", REG_SZ, "C:\\Tw\\later.exe");
  page->Shown();
  EXPECT_EQ(RowOf("TwUser"), -1);
  context.Options.SetChecked(Preference::HideMicrosoft, true);
  page->Shown();
  EXPECT_GE(RowOf("TwUser"), 0);
}

TEST_F(StartupManagerPageTest, EnabledRowsShowACheckedBox) {
  Seed();
  CreatePage();
  test::CheckListRow(List(), RowOf("TwOnce"), false);
  const auto checked = StatePicture(List(), RowOf("TwUser"));
  EXPECT_EQ(StatePicture(List(), RowOf("TwMachine")), checked);
  EXPECT_NE(StatePicture(List(), RowOf("TwOnce")), checked);
}

TEST_F(StartupManagerPageTest, DisabledEntriesComeBackWhereTheyCameFromWithTheirType) {
  Seed();
  SetValue(HKEY_CURRENT_USER, kRun, "TwPadded", REG_SZ, "C:\\Tw\\pad.exe /x ");
  CreatePage();
  const std::vector<std::string> names = {"TwMachine", "TwOnce", "TwLater", "TwPadded", "TwUserLink",
                                          "TwCommonLink"};
  for (const std::string& name : names) test::CheckListRow(List(), RowOf(name), false);
  Save();

  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine"));
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kRunOnce, "TwOnce"));
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kLoadKey, "TwLater"));
  EXPECT_FALSE(Exists(userStartup + "TwUserLink.lnk"));
  EXPECT_FALSE(Exists(commonStartup + "TwCommonLink.lnk"));
  EXPECT_TRUE(Exists(app + "Bak\\TwUserLink.lnk"));
  EXPECT_TRUE(Exists(app + "Bak\\Common_Startup\\TwCommonLink.lnk"));

  // Listed again, unchecked, with their commands; saving again changes nothing.
  page->Refresh();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_GE(RowOf(name), 0);
    EXPECT_FALSE(RowChecked(name));
  }
  EXPECT_EQ(Rows()[RowOf("TwUserLink")][1], "C:\\Tw\\userlink.exe -a");
  Save();
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kRun, "TwMachine"));

  for (const std::string& name : names) test::CheckListRow(List(), RowOf(name), true);
  Save();
  page->Refresh();
  for (const std::string& name : names) EXPECT_TRUE(RowChecked(name)) << name;
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine"), (Value{REG_SZ, "C:\\Tw\\machine.exe"}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRunOnce, "TwOnce"), (Value{REG_SZ, "C:\\Tw\\once.exe /q"}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kLoadKey, "TwLater"), (Value{REG_EXPAND_SZ, "%SystemRoot%\\later.exe"}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRun, "TwPadded"), (Value{REG_SZ, "C:\\Tw\\pad.exe /x "}));
  EXPECT_FALSE(GetValue(HKEY_CURRENT_USER, kRun, "TwMachine")) << "not moved to the user's run key";
  EXPECT_TRUE(Exists(userStartup + "TwUserLink.lnk"));
  EXPECT_TRUE(Exists(commonStartup + "TwCommonLink.lnk"));
  EXPECT_FALSE(Exists(app + "Bak\\TwUserLink.lnk"));
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(StartupManagerPageTest, SetupShowsTheRowInTheGeneralPage) {
  Seed();
  CreatePage();
  const int row = RowOf("TwUser");
  Select(row);
  PostMessageA(page->Form2().Handle(), WM_COMMAND, IDOK, 0);
  page->Setup1Click();

  const TForm2& form2 = page->Form2();
  EXPECT_EQ(WindowText(form2.Handle()), "Startup Setup");
  EXPECT_EQ(form2.Row(), row);
  EXPECT_EQ(WindowText(form2.Edit1()), "TwUser");
  EXPECT_EQ(WindowText(form2.Edit2()), "\"C:\\Program Files\\Tw\\user app.exe\" /min");
  EXPECT_EQ(WindowText(form2.Memo1()), "Description:  (Unknown)");
  EXPECT_NE(form2.RowIcon(), nullptr);
  EXPECT_EQ(TabCtrl_GetItemCount(form2.PageControl()), 1);
  EXPECT_FALSE(IsWindowVisible(form2.Handle()));
  // The rule page's lists take only their own items.
  EXPECT_EQ(SendMessageA(form2.ComboBox1(), CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageA(form2.ComboBox2(), CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(GetWindowLongA(form2.ComboBox1(), GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
  wchar_t first[16] = {};
  SendMessageW(form2.ComboBox2(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_STREQ(first, L"排除");
  // OK in the General page deletes nothing.
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, kRun, "TwUser"));
  EXPECT_GE(RowOf("TwUser"), 0);
}

TEST_F(StartupManagerPageTest, RemoveDeletesOnlyItsOwnEntryAfterYesAndItsBackupImportsBack) {
  Seed();
  // The same name in another key is another entry, and stays.
  SetValue(HKEY_CURRENT_USER, kRun, "TwMachine", REG_SZ, "C:\\Tw\\other.exe");
  CreatePage();
  const Value before = *GetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine");
  const size_t rows = Rows().size();

  // "No" keeps the dialog open on the Remove page, nothing deleted; the
  // second OK, answered Yes, deletes.
  prompter.Answer(PromptAnswer::No);
  prompter.Answer(PromptAnswer::Yes);
  DeleteThroughDialog("TwMachine", {IDOK, IDOK}, true, kHklm);
  EXPECT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes.back().text, kStartupRemoveQuestion);
  EXPECT_EQ(WindowText(page->Form2().Edit3()), "C:\\Tw\\machine.exe");
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine"));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRun, "TwMachine"), (Value{REG_SZ, "C:\\Tw\\other.exe"}));
  EXPECT_EQ(Rows().size(), rows - 1);
  EXPECT_EQ(RowOf("TwMachine", kHklm), -1);
  EXPECT_GE(RowOf("TwMachine", kHkcu), 0);

  // The box keeps its state for the next opening; Cancel deletes nothing.
  DeleteThroughDialog("TwUser", {IDCANCEL}, false);
  SendMessageA(page->Form2().CheckBox2(), BM_SETCHECK, BST_CHECKED, 0);
  Select(RowOf("TwUser"));
  PostMessageA(page->Form2().Handle(), WM_COMMAND, IDCANCEL, 0);
  test::PressToolButton(page->ToolBar(), 2);
  EXPECT_EQ(SendMessageA(page->Form2().CheckBox2(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(GetValue(HKEY_CURRENT_USER, kRun, "TwUser"));

  const std::vector<std::string> backups = FilesIn(app + "Bak\\*.reg");
  ASSERT_EQ(backups.size(), 1u);
  const std::string command = std::string(kRegExe) + " import \"" + app + "Bak\\" + backups[0] + "\"";
  ASSERT_EQ(RunAndWait(context.platform.shell, command, ShowMode::Hide), 0);
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwMachine"), before);
  EXPECT_TRUE(prompter.Spent());
}

// A shortcut the dialog removes goes into the quarantine, registered with
// the Startup folder it came from.
TEST_F(StartupManagerPageTest, RemovingAShortcutMovesItIntoTheQuarantine) {
  Seed();
  CreatePage();
  prompter.Answer(PromptAnswer::Yes);
  DeleteThroughDialog("TwUserLink", {IDOK});
  EXPECT_EQ(RowOf("TwUserLink"), -1);
  EXPECT_FALSE(Exists(userStartup + "TwUserLink.lnk"));
  EXPECT_TRUE(Exists(app + "Quarantine\\TwUserLink.lnk"));
  const auto entries = context.Quarantine.ReadRegister();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(OriginalFullPath(entries[0]), userStartup + "TwUserLink.lnk");
  EXPECT_TRUE(prompter.Spent());
}

// A 32-bit program's autostart, as "reg add ... /reg:32" writes it, beside
// a namesake of the 64-bit view: listed with its view, removed from that
// view alone after its backup, which restores into the 32-bit view.
TEST_F(StartupManagerPageTest, AnEntryOfThe32BitViewIsListedWithItsViewAndRemovedThere) {
  const std::string add = std::string(kRegExe) + " add HKLM\\" + kRun + " /v TwLegacy /d C:\\Tw\\legacy.exe /f /reg:32";
  ASSERT_EQ(RunAndWait(context.platform.shell, add, ShowMode::Hide), 0);
  SetValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy", REG_SZ, "C:\\Tw\\native.exe");
  CreatePage();
  const std::string native = kHklm + std::string(kRun) + "\\";
  const std::string bits32 = native + " (32-bit view)";
  const int row = RowOf("TwLegacy", bits32);
  ASSERT_NE(row, -1);
  EXPECT_EQ(Rows()[static_cast<size_t>(row)][1], "C:\\Tw\\legacy.exe");
  EXPECT_EQ(Rows()[static_cast<size_t>(RowOf("TwLegacy", native))][1], "C:\\Tw\\native.exe");

  prompter.Answer(PromptAnswer::Yes);
  DeleteThroughDialog("TwLegacy", {IDOK}, true, bits32);
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy", KEY_WOW64_32KEY));
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy"), (Value{REG_SZ, "C:\\Tw\\native.exe"}));
  EXPECT_EQ(RowOf("TwLegacy", bits32), -1);
  EXPECT_NE(RowOf("TwLegacy", native), -1);

  const auto saved = context.Backups.List();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].View, RegView::Bits32);
  context.Backups.Restore(saved[0].Id);
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy", KEY_WOW64_32KEY), (Value{REG_SZ, "C:\\Tw\\legacy.exe"}));
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kRun, "TwLegacy"), (Value{REG_SZ, "C:\\Tw\\native.exe"}));
  EXPECT_TRUE(prompter.Spent());
}

TEST_F(StartupManagerPageTest, AnIniLineIsNeitherRemovedNorChangedAndThePageSaysSo) {
  Seed();
  CreatePage();
  prompter.Answer(PromptAnswer::Yes);
  DeleteThroughDialog("C:\\Tw\\winload.exe", {IDOK});
  EXPECT_GE(RowOf("C:\\Tw\\winload.exe"), 0);
  EXPECT_EQ(prompter.boxes.back().icon, PromptIcon::Warning);
  char line[MAX_PATH] = {};
  GetPrivateProfileStringA("windows", "load", "", line, sizeof line, winIni.c_str());
  EXPECT_STREQ(line, "C:\\Tw\\winload.exe");

  // Nor does Save change it: it says so, and the box is checked again.
  test::CheckListRow(List(), RowOf("C:\\Tw\\winload.exe"), false);
  test::PressToolButton(page->ToolBar(), 0);
  EXPECT_EQ(prompter.boxes.back().icon, PromptIcon::Warning);
  EXPECT_NE(prompter.boxes.back().text, kStartupSavedText);
  EXPECT_TRUE(RowChecked("C:\\Tw\\winload.exe"));
}

// Through the real INI file: set aside and enabled again, a command keeps
// every quote it had, also one whose line has no record beside it.
TEST_F(StartupManagerPageTest, CommandsComeBackWithTheirQuotesExactly) {
  const std::vector<std::string> commands = {
      "\"C:\\Program Files\\Tw\\a.exe\"", "\"C:\\Program Files\\Tw\\a.exe\" /min",
      "C:\\Tw\\a.exe \"C:\\My Files\\x.txt\"", "'C:\\Program Files\\Tw\\a.exe'", "\"C:\\Tw\\a b.exe\" \"\"",
      "C:\\Program Files\\Tw\\a.exe /x=\"1\""};
  for (size_t i = 0; i < commands.size(); ++i) {
    userRunNames.push_back("TwQ" + std::to_string(i));
    SetValue(HKEY_CURRENT_USER, kRun, userRunNames.back().c_str(), REG_SZ, commands[i]);
  }
  CreatePage();
  for (size_t i = 0; i < commands.size(); ++i) test::CheckListRow(List(), RowOf("TwQ" + std::to_string(i)), false);
  Save();
  // Lines of an older version: the command alone.
  for (size_t i = 0; i < commands.size(); ++i) {
    userRunNames.push_back("TwOld" + std::to_string(i));
    WritePrivateProfileStringA(kStartupSection, userRunNames.back().c_str(), commands[i].c_str(),
                               context.MyIni.FileName().c_str());
  }
  page->Refresh();
  for (const std::string& name : userRunNames) test::CheckListRow(List(), RowOf(name), true);
  Save();
  for (size_t i = 0; i < userRunNames.size(); ++i)
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kRun, userRunNames[i].c_str()),
              (Value{REG_SZ, commands[i % commands.size()]}))
        << userRunNames[i];
  EXPECT_TRUE(prompter.Spent());
}

// With the shipped signature archive, nothing a fresh system starts by
// itself, nor any of the system's own programs set to start, is called
// spyware or a virus.
TEST_F(StartupManagerPageTest, CleanSystemHasNoRowMarkedSpywareOrVirus) {
  SignatureTable mainDb;
  LoadSignatureSet(ProgramFolder() + "Ref.dbd", context.Signatures, mainDb);
  ASSERT_GT(context.Signatures.ProcessDb.size(), 100u);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  for (const std::string& folder : {std::string(system) + "\\", std::string(windows) + "\\"}) {
    for (const std::string& file : FilesIn(folder + "*.exe")) {
      systemPrograms.push_back("TwSystem" + std::to_string(systemPrograms.size()));
      SetValue(HKEY_CURRENT_USER, kRun, systemPrograms.back().c_str(), REG_SZ, folder + file);
    }
  }
  ASSERT_GT(systemPrograms.size(), 20u);
  CreatePage();
  const auto rows = Rows();
  EXPECT_GE(rows.size(), systemPrograms.size());
  for (const auto& row : rows)
    EXPECT_FALSE(IsSpywareVerdict(row[3]) || IsVirusVerdict(row[3])) << row[0] << " | " << row[1] << " | " << row[3];
}

}  // namespace
}  // namespace tw
