// A stand-in uninstaller for the installed software page's tests. Like real
// uninstallers it tells every top-level window that settings changed (a
// broadcast that waits for each window to answer) and removes its own
// uninstall entry. It leaves "<its own path>.ran" holding how many
// milliseconds the broadcast took, so a test sees which program ran and
// whether the waiting window kept answering.
//   tw_testuninstaller.exe ENTRYNAME
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const ULONGLONG start = GetTickCount64();
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"), SMTO_NORMAL,
                      20000, &answer);
  const ULONGLONG took = GetTickCount64() - start;
  if (__argc > 1) {
    const std::string key = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + __argv[1];
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
  }
  std::ofstream(std::string(self) + ".ran") << took;
  return 0;
}
