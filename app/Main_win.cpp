// Program entry: refuses a second instance (or, restarted as administrator,
// waits for the instance it takes over from; app/SingleInstance_win.h),
// creates the hidden application window (the single-instance marker), the
// main window and the shared image lists, and runs the message loop.
#include <windows.h>
#include <objbase.h>

#include "app/MainWindow_win.h"
#include "app/SingleInstance_win.h"
#include "app/sound/WavPlayer_win.h"
#include "pagekit/DataModuleMain_win.h"
#include "pagekit/Elevation.h"
#include "pagekit/WinBoundary_win.h"
#include "pagekit/WinPrompter_win.h"
#include "platform/win32/LibrarySearch_win.h"
#include "platform/win32/Win32System.h"

// A run that finds no data folder it may trust says why and stops.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) try {
  tw::LoadLibrariesFromSystemFolderOnly();
  // `/page N` and `/handover` (pagekit/Elevation.h): a restart as
  // administrator comes back to its page, taking over from the instance
  // that started it.
  const tw::TStartArguments start = tw::ParseStartArguments(arguments ? arguments : "");
  tw::CheckSingleInstance(start.handOver);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  tw::TDataModuleMain dataModule(dpi);
  HWND application = tw::CreateApplicationWindow(instance);
  // The first window's icons are read on a worker while the window is made.
  // Started before the application window (the thread's first, which sets
  // up its display connection), the worker slowed that window more than it
  // gained on two cores.
  tw::TForm1::PrefetchIcons(dataModule, dpi);

  tw::Win32System system;
  tw::WinPrompter prompter;
  tw::WinSoundOutput sound;

  tw::TForm1 form(instance, tw::FormServices{system.Get(), prompter, sound, dataModule, tw::DefaultLinkSettings(),
                                            std::string(), [] { PostQuitMessage(0); }, start.page});
  if (!form.Create()) return 1;
  prompter.SetOwner(form.Handle());

  // The signature archive is read on a worker while the window shows and
  // paints (the show alone takes longer than the read); the first message
  // takes the tables. Read while the window was made, it slowed the making
  // more than it gained.
  form.Context().StartLoadingSignatures();
  // Showing activates the window; its first activation then decides (by
  // the settings) whether it stays or goes to the tray. The paint is left
  // to the loop: the start's values, posted before, come first, so the
  // window is painted once, with them.
  ShowWindow(form.Handle(), SW_SHOWNORMAL);
  // Nothing before the show needs COM (the shell calls an activation may
  // make take it for themselves).
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (tw::Guarded([&] { return form.PreTranslateMessage(msg); }, false)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DestroyWindow(application);
  CoUninitialize();
  return 0;
} catch (const tw::DataFolderError& error) {
  MessageBoxA(nullptr, error.what(), tw::kApplicationTitle, MB_OK | MB_ICONERROR);
  return 1;
}
