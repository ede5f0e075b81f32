// Benchmark, not a test: the Startup page's refresh (every location read,
// each entry judged, the list shown and painted) over 2,000 entries spread
// across the run keys, the Startup folders and the set-aside entries, against
// a bare enumeration of the same registry keys, and against that enumeration
// plus reading each shortcut and the set-aside section once, measured in the
// same run. Run it in a fresh prefix (scripts/wine-run): it fills the
// registry and the Startup folders.
//   bench_startuppage [ROUNDS]
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32System.h"
#include "signatures/SignatureSet.h"
#include "systools/StartupManagerPage_win.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/support/SilentPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

HKEY RootKey(tw::RegRoot root) { return root == tw::RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& data) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(handle);
}

std::string SpecialFolder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path);
  return path;
}

// Every value of the seventeen keys, name and data, as plainly as the
// registry gives them.
size_t EnumerateKeys() {
  size_t values = 0;
  for (const tw::TStartupLocation& location : tw::StartupLocations()) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootKey(location.Root), location.Path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    for (DWORD index = 0;; ++index) {
      char name[256] = {};
      BYTE data[1024] = {};
      DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
      if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
      ++values;
    }
    RegCloseKey(key);
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  tw::Win32System system(tw::Win32System::Capture::None);
  tw::testing::Win32Target target;
  tw::test::SilentPrompter prompter;
  const std::string app = tw::test::ScratchFolder();
  tw::TAppContext context(system.Get(), prompter, tw::DefaultLinkSettings(), app);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string archive = exe;
  archive = archive.substr(0, archive.find_last_of('\\') + 1) + "Ref.dbd";
  tw::SignatureTable mainDb;
  if (GetFileAttributesA(archive.c_str()) != INVALID_FILE_ATTRIBUTES)
    tw::LoadSignatureSet(archive, context.Signatures, mainDb);

  // 2,000 entries: 1,500 in six registry locations, 300 shortcuts, and 200
  // set aside by the page itself.
  const struct {
    tw::RegRoot root;
    const char* path;
    int count;
  } spread[] = {
      {tw::RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 700},
      {tw::RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 500},
      {tw::RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 200},
      {tw::RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx", 100},
      {tw::RegRoot::CurrentUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\Load", 100},
      {tw::RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad", 100},
  };
  const char* const kinds[] = {".exe", ".dll", ".bat", ".com", ".scr", ".vbs", ".cmd", ".pif"};
  int serial = 0;
  auto command = [&] { return "C:\\Programs\\Vendor" + std::to_string(serial % 37) + "\\tool" +
                              std::to_string(serial) + kinds[serial % 8] + " /start"; };
  for (const auto& place : spread)
    for (int i = 0; i < place.count; ++i, ++serial)
      SetString(RootKey(place.root), place.path, "Entry" + std::to_string(serial), command());
  const std::string userStartup = SpecialFolder(CSIDL_STARTUP), commonStartup = SpecialFolder(CSIDL_COMMON_STARTUP);
  for (int i = 0; i < 300; ++i, ++serial)
    target.MakeShortcut((i < 200 ? userStartup : commonStartup) + "\\Link" + std::to_string(serial) + ".lnk",
                        "C:\\Programs\\Linked\\app" + std::to_string(serial) + kinds[serial % 8], "-x");

  tw::test::TestWinFrame frame;
  tw::TStartupManagerPage page(context, frame, tw::kStartupPage);
  frame.Place(page);
  page.Refresh();
  // The first 200 of the user's run key are set aside as the page does it.
  tw::TStartupManager& manager = page.Manager();
  for (size_t row = 0; row < 200; ++row) manager.StartupList[row].Checked = false;
  manager.ToolButton4Click();

  size_t setAside = 0;
  for (const tw::TStartupRow& row : manager.StartupList) setAside += row.Disabled ? 1 : 0;

  std::vector<double> pageTimes, logicTimes, judgeTimes, keyTimes, readTimes;
  size_t rows = 0, values = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    page.Refresh();
    UpdateWindow(page.List());
    pageTimes.push_back(Since(start));
    rows = manager.StartupList.size();

    start = Clock::now();
    manager.Refresh1Click();
    logicTimes.push_back(Since(start));

    start = Clock::now();
    const std::string windows = context.platform.system.WindowsDir();
    for (const tw::TStartupRow& row : manager.StartupList)
      tw::MarkerOf(tw::AnalyseStartupCommand(row.Value, windows, context.Signatures.ProcessDb));
    judgeTimes.push_back(Since(start));

    start = Clock::now();
    values = EnumerateKeys();
    keyTimes.push_back(Since(start));

    // The same keys plus what the folders and the set-aside section cost
    // when each is read once, plainly.
    start = Clock::now();
    EnumerateKeys();
    for (const std::string& folder : {userStartup, commonStartup})
      for (const tw::FileEntry& entry : context.platform.files.FindFiles(folder + "\\*.lnk"))
        context.platform.shell.ReadShortcut(folder + "\\" + entry.name);
    std::vector<char> section(1 << 20);
    GetPrivateProfileSectionA("Reg_Startup", section.data(), static_cast<DWORD>(section.size()),
                              (app + "Common.ini").c_str());
    readTimes.push_back(Since(start));
    tw::test::Pump(20);
  }
  const double pageMs = Median(pageTimes), logicMs = Median(logicTimes), judgeMs = Median(judgeTimes), keyMs = Median(keyTimes),
               readMs = Median(readTimes);
  std::printf("%zu rows listed (%zu registry values, %zu set aside; %zu signature lines), median of %d rounds\n",
              rows, values, setAside, context.Signatures.ProcessDb.size(), rounds);
  std::printf("page refresh, shown and painted:          %8.1f ms\n", pageMs);
  std::printf("  of which the logic's refresh:           %8.1f ms\n", logicMs);
  std::printf("  of which judging the rows:              %8.1f ms\n", judgeMs);
  std::printf("bare enumeration of the same keys:        %8.1f ms\n", keyMs);
  std::printf("  plus each shortcut and the section read: %7.1f ms\n", readMs);
  std::printf("ratio page / bare key enumeration:        %8.1f\n", pageMs / keyMs);
  std::printf("ratio page / keys, shortcuts and section: %8.1f\n", pageMs / readMs);
  CoUninitialize();
  return 0;
}
