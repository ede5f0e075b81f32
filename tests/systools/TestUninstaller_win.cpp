// A stand-in uninstaller for the installed software page's tests. Like real
// uninstallers it tells every top-level window that settings changed (a
// broadcast that waits for each window to answer) and removes its own
// uninstall entry. It leaves "<its own path>.ran" holding how many
// milliseconds the broadcast took, so a test sees which program ran and
// whether the waiting window kept answering.
//   tw_testuninstaller.exe ENTRYNAME
// Like the uninstallers that must remove their own folder, it can hand over
// to a copy of itself in the temporary folder and end at once; the copy
// takes a moment before its work, so a wait that ended with the first would
// find the entry still there:
//   tw_testuninstaller.exe /relaunch ENTRYNAME
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (__argc > 2 && std::string(__argv[1]) == "/relaunch") {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string copy = std::string(temp) + "tw_uninstaller_copy.exe";
    if (!CopyFileA(self, copy.c_str(), FALSE)) return 2;
    std::string line = "\"" + copy + "\" /copy " + __argv[2];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
      return 3;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
  }
  const bool copy = __argc > 2 && std::string(__argv[1]) == "/copy";
  if (copy) Sleep(500);
  const char* entryName = copy ? __argv[2] : (__argc > 1 ? __argv[1] : nullptr);
  const ULONGLONG start = GetTickCount64();
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_NORMAL,
                      20000, &answer);
  const ULONGLONG took = GetTickCount64() - start;
  if (entryName) {
    const std::string key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + entryName;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
  }
  std::ofstream(std::string(self) + ".ran") << took;
  return 0;
}
