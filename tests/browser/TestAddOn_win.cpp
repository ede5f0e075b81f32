// A stand-in browser add-on for the Windows tests. Its registration entry
// points leave a file beside the library ("<library>.unregistered",
// "<library>.registered"), so a test sees that the system's registration
// tool reached it, in its own process. Win32 only: the library must load
// in that process without the C++ run-time.
#include <windows.h>

namespace {

HMODULE self = nullptr;

HRESULT Record(const char* suffix) {
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(self, path, sizeof path);
  if (length == 0 || length + lstrlenA(suffix) + 1 >= sizeof path) return E_FAIL;
  lstrcatA(path, suffix);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  CloseHandle(file);
  return S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return Record(".registered"); }
extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return Record(".unregistered"); }
