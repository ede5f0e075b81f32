// TidewallCmd.exe: the console program. Builds the same context the window
// program builds, over the real system, and runs one command on it; the
// pages are reached through the page table on a frame with no window.
#include <windows.h>
#include <objbase.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "console/ConsoleCommands.h"
#include "console/ConsolePages_win.h"
#include "platform/win32/LibrarySearch_win.h"
#include "platform/win32/Win32System.h"

namespace {

bool IsTerminal(DWORD handleId) {
  HANDLE handle = GetStdHandle(handleId);
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return path;
  return std::string(buffer, length);
}

// The counter rewrites its one line in place; an empty text wipes it.
void ShowProgress(const std::string& line) {
  static size_t shown = 0;
  std::string text = "\r" + line;
  if (line.size() < shown) text.append(shown - line.size(), ' ');
  if (line.empty()) text += '\r';
  shown = line.size();
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

// A run that finds no data folder it may trust stops before anything else.
int main(int argc, char** argv) try {
  // A quiet run is one nobody watches (a scheduled task): the system shows
  // it no box for a missing disk, a crash or a file it cannot open; the
  // error reaches the caller, the report and the event log instead.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--quiet") SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  tw::LoadLibrariesFromSystemFolderOnly();
  // Text is UTF-8 under the program's manifest: a terminal shows it as such.
  if (GetACP() == CP_UTF8) SetConsoleOutputCP(CP_UTF8);
  // Standard output is written as the commands make it: a line break inside
  // a quoted CSV field stays one byte, and records end in the CR LF the CSV
  // writer gives them (text mode would turn every "\n" into CR LF).
  _setmode(_fileno(stdout), _O_BINARY);
  // The shell's file operations (the quarantine's moves) want COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int status = tw::kExitError;
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tw::Win32System system(tw::Win32System::Capture::None);
    tw::TConsolePrompter prompter(std::cout, std::cerr);
    tw::TAppContext context(system.Get(), prompter);
    // Served by this thread alone, from the scan's wait for its worker.
    tw::THandOver handOver;
    tw::TConsoleFrame frame(handOver, context);
    tw::TTablePageLister pages(context, frame);
    tw::TConsole console{context, prompter, handOver, pages, std::cout, std::cerr, {}};
    if (IsTerminal(STD_ERROR_HANDLE)) console.progress = ShowProgress;
    console.fullPath = FullPath;
    status = tw::RunTidewallCmd(args, console);
    std::cout.flush();
  }
  CoUninitialize();
  return status;
} catch (const tw::DataFolderError& error) {
  std::cerr << "TidewallCmd: " << error.what() << "\n";
  return tw::kExitError;
}
