#include "platform/win32/LibrarySearch_win.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

namespace tw {

namespace {

// A library named by a delay import, taken from the system folder by its full
// path: the delay-load helper's own search would look in the program's
// folder first.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::string path = std::string(folder, length) + "\\" + info->szDll;
  return reinterpret_cast<FARPROC>(LoadLibraryA(path.c_str()));
}

}  // namespace

void LoadLibrariesFromSystemFolderOnly() {
  __pfnDliNotifyHook2 = LoadFromSystemFolder;
  // The current folder leaves the search even where the call below is
  // missing (Windows 7 without its update).
  SetDllDirectoryA("");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                       GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                 : nullptr;
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace tw
