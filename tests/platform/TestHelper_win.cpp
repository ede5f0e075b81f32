// A second process for the Windows tests.
//   tw_testhelper hold FILE EVENTBASE  opens FILE without sharing, sets
//                                      EVENTBASE-ready, waits for EVENTBASE-quit
//   tw_testhelper exit N               ends with exit code N
//   tw_testhelper sleep MS             ends after MS milliseconds
//   tw_testhelper args FILE ARGS...    writes each of ARGS as one line to FILE,
//                                      as the C runtime split the command line
//   tw_testhelper idle EVENTBASE [S]   windowless: sets EVENTBASE-ready once
//                                      loaded, then waits to be ended (S seconds
//                                      at most, 60 by default)
//   tw_testhelper lock FILE EVENTBASE  takes FILE's lock (ProfileFile::Lock,
//                                      waiting 100 ms; exit code 4 when another
//                                      holds it), sets EVENTBASE-ready, waits
//                                      for EVENTBASE-quit
//   tw_testhelper mutex NAME EVENTBASE makes and owns the named mutex, then as
//                                      lock
//   tw_testhelper osversion FILE       writes DetectOSVersion's name, then the
//                                      version GetVersionExA reports to this
//                                      program (it has no manifest)
//   tw_testhelper relaunch ARGS...     starts a copy of itself with ARGS and
//                                      ends at once (an uninstaller that hands
//                                      over to a copy in the temporary folder)
//   tw_testhelper later MS FILE        writes FILE after MS milliseconds
//   tw_testhelper send WINDOW MESSAGE  sends MESSAGE to WINDOW (numbers) as a
//                                      broadcast would, and ends with the answer
//                                      (1000 when none came within 10 s)
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win32/Win32Platform.h"
#include "routines/OsVersionName.h"

namespace {

// Tells the test it holds what it was asked to, then waits to be let go.
int HoldUntilQuit(const std::string& base) {
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (base + "-ready").c_str());
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, (base + "-quit").c_str());
  if (!ready || !quit) return 3;
  SetEvent(ready);
  WaitForSingleObject(quit, 60000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "lock") {
    std::shared_ptr<void> held;
    try {
      held = tw::CreateWin32ProfileFile()->Lock(argv[2], std::chrono::milliseconds(100));
    } catch (const tw::LockBusyError&) {
      return 4;
    } catch (const tw::ProfileError&) {
      return 5;
    }
    return HoldUntilQuit(argv[3]);
  }
  if (argc >= 4 && std::string(argv[1]) == "mutex") {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[2]);
    if (!mutex) return 5;
    const int code = HoldUntilQuit(argv[3]);
    ReleaseMutex(mutex);
    return code;
  }
  if (argc >= 3 && std::string(argv[1]) == "osversion") {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 2;
    OSVERSIONINFOA reported{};
    reported.dwOSVersionInfoSize = sizeof reported;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&reported);
#pragma GCC diagnostic pop
    std::fprintf(out, "%s\n%lu.%lu\n", tw::DetectOSVersion(*tw::CreateWin32SystemInfo()).c_str(),
                 reported.dwMajorVersion, reported.dwMinorVersion);
    std::fclose(out);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "args") {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 2;
    for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return argc - 3;
  }
  if (argc >= 3 && std::string(argv[1]) == "idle") {
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (std::string(argv[2]) + "-ready").c_str());
    if (!ready) return 3;
    SetEvent(ready);
    Sleep(argc >= 4 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) * 1000 : 60000);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "relaunch") {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\"";
    for (int i = 2; i < argc; ++i) line.append(" \"").append(argv[i]).append("\"");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
      return 2;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "later") {
    Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 2;
    std::fclose(out);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "send") {
    const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
    DWORD_PTR answer = 1000;
    if (!SendMessageTimeoutA(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 10)), 0, 0, SMTO_BLOCK, 10000,
                             &answer))
      return 1000;
    return static_cast<int>(answer);
  }
  if (argc >= 3 && std::string(argv[1]) == "exit") return static_cast<int>(std::strtoul(argv[2], nullptr, 10));
  if (argc >= 3 && std::string(argv[1]) == "sleep") {
    Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "hold") {
    HANDLE file = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    const int code = HoldUntilQuit(argv[3]);
    CloseHandle(file);
    return code;
  }
  return 1;
}
