// The Win32-only routines and the ones whose proof needs a real process:
// file-type icons, the registry editor jump, and command lines that reach a
// started program exactly as built.
#include <windows.h>
#include <commctrl.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <thread>

#include "common/Text.h"

#include "platform/win32/Win32Platform.h"
#include "routines/FileTypeIcon_win.h"
#include "routines/OsVersionName.h"
#include "routines/RegistryJump.h"
#include "routines/ShellRoutines.h"
#include "routines/SystemFolders.h"
#include "routines/VersionInfo.h"
#include "routines/WindowSearch_win.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

std::string TempFolder() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  return temp;
}

bool WaitForFile(const std::string& path, DWORD milliseconds) {
  for (DWORD waited = 0; waited < milliseconds; waited += 50) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

TEST(GetFileTypeIcon, GivesAnIconByTypeEvenForMissingFiles) {
  for (const char* command : {"\"C:\\nowhere\\missing.txt\" /x", "%SystemRoot%\\notepad.exe %1", ""}) {
    for (bool smallIcon : {false, true}) {
      HICON icon = GetFileTypeIcon(command, smallIcon);
      EXPECT_NE(icon, nullptr) << command << (smallIcon ? " small" : " large");
      ICONINFO info{};
      if (icon && GetIconInfo(icon, &info)) {
        BITMAP bitmap{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(smallIcon ? SM_CXSMICON : SM_CXICON)) << command;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
      }
      if (icon) DestroyIcon(icon);
    }
  }
}

TEST(CommandLines, OutsideTextReachesTheProgramAsOneArgumentEach) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string out = std::string(temp) + "tw-args.txt";
  // Texts as they could come from the registry or the user: blanks, quotes,
  // trailing backslashes and shell operators must all stay inside their argument.
  const std::vector<std::string> arguments = {
      "C:\\Program Files\\Bad App\\", "name \"quoted\" inside", "a\\\\\"b", "& del C:\\*.* /q", "", "plain"};
  std::vector<std::string> all = {"args", out};
  all.insert(all.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(RunAndWait(p.shell, BuildCommandLine(TestHelperExe(), all), ShowMode::Hide),
            static_cast<int64_t>(arguments.size()));
  EXPECT_EQ(p.files.ReadLines(out), arguments);
  p.files.RemoveFile(out);
}

TEST(DetectOSVersion, NamesTheTrueVersionEvenWithoutAManifest) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  // Wine reports the Windows version its prefix is set to; a second program
  // started now sees Windows 10.
  auto wine = p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Wine");
  ASSERT_TRUE(wine);
  const auto before = wine->ReadValue("Version");
  wine->WriteString("Version", "win10");
  const std::string out = TempFolder() + "tw-osversion.txt";
  const int64_t code = RunAndWait(p.shell, BuildCommandLine(TestHelperExe(), {"osversion", out}), ShowMode::Hide);
  wine->DeleteValue("Version");
  if (before) wine->WriteValue("Version", *before);
  ASSERT_EQ(code, 0);
  const auto lines = p.files.ReadLines(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Windows 10") << "GetVersionExA told the helper " << lines[1];
  EXPECT_EQ(DetectOSVersion(p.system), "Windows 7");  // this program still runs on the prefix's default
}

TEST(VersionInformation, WindowsSystemFilesNameTheirMaker) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  // The system-file test of the process and service pages.
  EXPECT_EQ(GetVersionInfoItem(p.shell, GetSystemDir(p.system) + "\\kernel32.dll", 1), "Microsoft Corporation");
}

// Waits for a dialog box of this process, then lets `act` handle it.
template <class Act>
std::thread OnDialog(Act act) {
  return std::thread([act] {
    for (int i = 0; i < 200; ++i) {
      HWND dialog = nullptr;
      while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        if (owner == GetCurrentProcessId() && IsWindowVisible(dialog)) {
          act(dialog);
          return;
        }
      }
      Sleep(50);
    }
  });
}

TEST(BrowseForFolder, GivesTheChosenFolderOrNothingWhenCancelled) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  const std::string windows = GetWindowsDir(p.system);
  std::thread chooser = OnDialog([windows](HWND dialog) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(windows.c_str()));
    Sleep(200);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  const std::string chosen = BrowseForFolder(p.shell, "Select the folder to scan");
  chooser.join();
  EXPECT_TRUE(AsciiEqualsNoCase(chosen, windows)) << chosen;

  std::thread canceller = OnDialog([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(BrowseForFolder(p.shell, "Select the folder to scan"), "");
  canceller.join();
}

TEST(ShellOpen, StartsTheProgramOfTheFileType) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  const std::string marker = TempFolder() + "tw-opened.txt";
  const std::string script = TempFolder() + "tw open probe.bat";
  p.files.WriteLines(script, {"@echo opened> \"" + marker + "\""});
  ShellOpen(p.shell, script);
  EXPECT_TRUE(WaitForFile(marker, 15000));
  ShellOpen(p.shell, TempFolder() + "no such file.bat");  // reports nothing
}

TEST(ShowFileProperties, OpensTheSheetOfAnExistingFileOnly) {
  auto platform = Win32Platform();
  Platform p = platform.Get();
  const std::string file = TempFolder() + "tw-properties.txt";
  p.files.WriteLines(file, {"x"});
  EXPECT_FALSE(ShowFileProperties(p.shell, TempFolder() + "missing.txt"));
  const bool shown = ShowFileProperties(p.shell, file);
  // Close whatever sheet came up in this process.
  for (int i = 0; shown && i < 40; ++i) {
    HWND sheet = nullptr;
    while ((sheet = FindWindowExA(nullptr, sheet, "#32770", nullptr)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(sheet, &owner);
      if (owner == GetCurrentProcessId()) PostMessageA(sheet, WM_CLOSE, 0, 0);
    }
    Sleep(50);
  }
  if (!shown && RunningUnderWine())
    GTEST_SKIP() << "Windows opens the file's properties sheet (ShellExecuteEx, verb \"properties\"); Wine's "
                    "shell has no such sheet for files and fails the call";
  EXPECT_TRUE(shown);
}

// Reads the other process's tree view and list view through memory in that process.
class RemoteControls {
 public:
  explicit RemoteControls(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | SYNCHRONIZE, FALSE, pid);
    if (process_) memory_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteControls() {
    if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  HANDLE Process() const { return process_; }

  // The selected item of the tree and its ancestors, joined with "\".
  std::string SelectedTreePath(HWND tree) {
    std::string path;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT,
                                                         reinterpret_cast<LPARAM>(item)))) {
      TVITEMA query{};
      query.mask = TVIF_TEXT;
      query.hItem = item;
      query.pszText = TextBuffer();
      query.cchTextMax = kTextSize;
      const std::string text = Ask(tree, TVM_GETITEMA, 0, &query, sizeof query);
      path = path.empty() ? text : text + "\\" + path;
    }
    return path;
  }

  std::string SelectedListText(HWND list) {
    const LRESULT index = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (index < 0) return "(none)";
    LVITEMA query{};
    query.iSubItem = 0;
    query.pszText = TextBuffer();
    query.cchTextMax = kTextSize;
    return Ask(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), &query, sizeof query);
  }

 private:
  static constexpr int kTextSize = 1024;
  char* TextBuffer() { return static_cast<char*>(memory_) + 1024; }
  // Copies the request into the process, sends the message, reads the text back.
  std::string Ask(HWND window, UINT message, WPARAM wParam, const void* request, size_t size) {
    if (!memory_) return "(no access)";
    WriteProcessMemory(process_, memory_, request, size, nullptr);
    SendMessageA(window, message, wParam, reinterpret_cast<LPARAM>(memory_));
    char text[kTextSize + 1] = {};
    ReadProcessMemory(process_, TextBuffer(), text, kTextSize, nullptr);
    return text;
  }
  HANDLE process_ = nullptr;
  void* memory_ = nullptr;
};

TEST(JumpToRegistryKey, TheEditorShowsTheKeyAndValue) {
  auto platform = Win32Platform();
  Registry& reg = platform.Get().registry;
  auto key = reg.CreateKey(RegRoot::CurrentUser, "Software\\TidewallJump\\InnerKey");
  ASSERT_TRUE(key);
  for (const char* name : {"Alpha", "Middle", "zulu_value"}) key->WriteString(name, "x");
  reg.CreateKey(RegRoot::CurrentUser, "Software\\TidewallJump\\InnerOther");

  ASSERT_TRUE(JumpToRegistryKey("HKEY_CURRENT_USER\\Software\\TidewallJump\\InnerKey", "zulu_value"));
  HWND editor = FindWindowA("RegEdit_RegEdit", nullptr);
  ASSERT_NE(editor, nullptr);
  RemoteControls remote(editor);
  HWND tree = FindDescendant(editor, "SysTreeView32");
  HWND list = FindDescendant(editor, "SysListView32");
  const std::string selected = remote.SelectedTreePath(tree);
  const std::string value = remote.SelectedListText(list);

  // A second jump reuses the running editor.
  EXPECT_TRUE(JumpToRegistryKey("HKEY_CURRENT_USER\\Software\\TidewallJump\\InnerOther", ""));
  const std::string second = remote.SelectedTreePath(tree);
  EXPECT_EQ(FindWindowA("RegEdit_RegEdit", nullptr), editor);

  PostMessageA(editor, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(remote.Process(), 10000), WAIT_OBJECT_0);
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TidewallJump");

  const std::string suffix = "HKEY_CURRENT_USER\\Software\\TidewallJump\\InnerKey";
  ASSERT_GE(selected.size(), suffix.size()) << selected;
  EXPECT_EQ(selected.substr(selected.size() - suffix.size()), suffix) << selected;
  EXPECT_EQ(value, "zulu_value");
  EXPECT_EQ(second.substr(second.find('\\') + 1), "HKEY_CURRENT_USER\\Software\\TidewallJump\\InnerOther");
}

}  // namespace
}  // namespace tw::testing
