// Benchmark, not a test: the time from launch to the visible main window of
// Tidewall.exe against the smallest program that shows a window
// (bench_trivial_window.exe), measured side by side in the same Wine.
//   bench_startup [ROUNDS]   (default 7)
// The programs and Ref.dbd are taken from this program's folder; Tidewall
// runs from a scratch copy whose settings keep its window on screen. Each
// round starts each program once, one after the other (which goes first
// turns), and times each from just before it is created to the moment its
// first top-level window is visible, and on to the moment it first waits
// for input with nothing queued ("ready": for Tidewall, with the home
// page's values, taken as the window's first message, on screen; its tray
// icon and the settings write-back follow that first wait); then the program
// is ended.
// A third program, the trivial window with Tidewall's manifest and common
// controls (bench_controls_window.exe), shows what those alone cost. One
// untimed start of each comes first, so none pays for loading Wine's
// libraries. Prints every round, the best and the median times and their
// ratios (on a machine busy with other work the best is the steadier), and
// the medians of each round's own ratios; exits with 1 when a program shows no window or a message box.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pagekit/ControlIds.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 30000;
constexpr DWORD kPollMs = 2;
constexpr DWORD kSettleMs = 500;

std::string ProgramFolder() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string ClassOf(HWND window) {
  char name[128] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The top-level windows the watched process creates that could be its
// window, and the first of them seen visible. Wine reports a window's
// creation to the hook but not its showing, so those windows are polled for
// visibility. Each look at another process's window is a request to the
// Wine server, which the program being timed needs too: the windows that
// are never a program's window (the input method's hidden helper that every
// GUI thread owns, tooltips) are left out, and the look is taken every
// kPollMs only.
struct Watch {
  std::vector<HWND> candidates;
  HWND shown = nullptr;
  LARGE_INTEGER shownAt{};
};
Watch g_watch;

void CALLBACK OnObjectCreated(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (!window || object != OBJID_WINDOW || child != CHILDID_SELF) return;
  if (GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return;
  const std::string name = ClassOf(window);
  if (name == "IME" || name == TOOLTIPS_CLASSA) return;
  g_watch.candidates.push_back(window);
}

bool CheckShown() {
  for (HWND window : g_watch.candidates) {
    if (!IsWindowVisible(window)) continue;
    QueryPerformanceCounter(&g_watch.shownAt);
    g_watch.shown = window;
    return true;
  }
  return false;
}

struct Start {
  bool ok = false;
  double ms = 0;       // launch to visible
  double readyMs = 0;  // launch to waiting for input
  std::string error;
};

// Starts `exe`, waits for its first visible top-level window and for it to
// wait for input, then ends it: through `exitCommand` sent to that window
// when given (so that it takes its tray icon away itself), else by closing
// the window; a program still running after that is terminated.
Start TimeStart(const std::string& exe, int exitCommand = 0) {
  Start result;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + exe + "\"";
  const std::string folder = exe.substr(0, exe.find_last_of('\\') + 1);
  g_watch = Watch{};
  LARGE_INTEGER launched;
  QueryPerformanceCounter(&launched);
  // Created suspended, so the hook is in place before the program can show anything.
  if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      folder.c_str(), &startup, &process)) {
    result.error = "cannot start " + exe + " (error " + std::to_string(GetLastError()) + ")";
    return result;
  }
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &OnObjectCreated,
                                       process.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  ResumeThread(process.hThread);

  const DWORD begin = GetTickCount();
  bool ended = false;
  while (!CheckShown() && !ended && GetTickCount() - begin < kWindowTimeoutMs) {
    const DWORD wait = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kPollMs, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    ended = wait == WAIT_OBJECT_0;
  }
  if (hook) UnhookWinEvent(hook);

  if (!g_watch.shown) {
    result.error = ended ? exe + " ended without showing a window" : exe + " showed no window within 30 s";
  } else if (ClassOf(g_watch.shown) == "#32770") {
    char title[256] = {};
    GetWindowTextA(g_watch.shown, title, sizeof title);
    result.error = exe + " showed a message box (\"" + title + "\") instead of its window";
  } else {
    result.ok = true;
    result.ms = Milliseconds(launched, g_watch.shownAt);
    // The program's thread waits for input once the messages queued during
    // its start have run.
    WaitForInputIdle(process.hProcess, kWindowTimeoutMs);
    LARGE_INTEGER ready;
    QueryPerformanceCounter(&ready);
    result.readyMs = std::max(result.ms, Milliseconds(launched, ready));
  }
  if (g_watch.shown)
    PostMessageA(g_watch.shown, exitCommand ? WM_COMMAND : WM_CLOSE, exitCommand ? MAKEWPARAM(exitCommand, 0) : 0, 0);
  if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The system tidies up after an ended program (its windows, its tray
  // icon) for a while; the next start should not pay for that.
  Sleep(kSettleMs);
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A folder of its own for Tidewall, so the program's files (settings,
// quarantine) stay out of the build tree.
class ScratchCopy {
 public:
  explicit ScratchCopy(const std::string& from) {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "tidewall-startup-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    ok_ = CopyFileA((from + "Tidewall.exe").c_str(), Exe().c_str(), TRUE) &&
          CopyFileA((from + "Ref.dbd").c_str(), (folder_ + "Ref.dbd").c_str(), TRUE);
    // The program's default sends the window to the tray once it is shown.
    const char settings[] = "[Main]\r\nStartupMin=0\r\n";
    HANDLE file = CreateFileA((folder_ + "Common.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    ok_ = ok_ && file != INVALID_HANDLE_VALUE &&
          WriteFile(file, settings, sizeof settings - 1, &written, nullptr) && written == sizeof settings - 1;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  ~ScratchCopy() {
    // SHFileOperation takes a list ending in two NULs.
    std::string list = folder_.substr(0, folder_.size() - 1);
    list.push_back('\0');
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationA(&operation);
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  bool Ok() const { return ok_; }
  std::string Exe() const { return folder_ + "Tidewall.exe"; }

 private:
  std::string folder_;
  bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string here = ProgramFolder();
  ScratchCopy tidewall(here);
  if (!tidewall.Ok()) {
    std::fprintf(stderr, "bench_startup: cannot copy Tidewall.exe and Ref.dbd from %s\n", here.c_str());
    return 1;
  }
  enum { kTrivial, kControls, kTidewall, kPrograms };
  const std::string programs[kPrograms] = {here + "bench_trivial_window.exe", here + "bench_controls_window.exe",
                                           tidewall.Exe()};

  const auto timeStart = [&](int which) {
    return TimeStart(programs[which], which == kTidewall ? IDM_ExitProgram1 : 0);
  };
  for (int which = 0; which < kPrograms; ++which) {
    const Start warm = timeStart(which);
    if (!warm.ok) {
      std::fprintf(stderr, "bench_startup: %s\n", warm.error.c_str());
      return 1;
    }
  }
  std::vector<double> times[kPrograms];
  std::vector<double> ready;
  // Each round's Tidewall times over that round's trivial window: steadier
  // than the ratio of the medians when the load changes between rounds.
  std::vector<double> roundVisible, roundReady;
  std::printf("Launch to visible window, %d rounds (ms)\n%-8s %12s %12s %12s %12s\n", rounds, "round", "trivial",
              "controls", "Tidewall", "ready");
  for (int round = 0; round < rounds; ++round) {
    double ms[kPrograms] = {};
    double tidewallReady = 0;
    for (int turn = 0; turn < kPrograms; ++turn) {
      const int which = (round + turn) % kPrograms;
      const Start start = timeStart(which);
      if (!start.ok) {
        std::fprintf(stderr, "bench_startup: %s\n", start.error.c_str());
        return 1;
      }
      ms[which] = start.ms;
      times[which].push_back(start.ms);
      if (which == kTidewall) {
        tidewallReady = start.readyMs;
        ready.push_back(start.readyMs);
      }
    }
    roundVisible.push_back(ms[kTidewall] / ms[kTrivial]);
    roundReady.push_back(tidewallReady / ms[kTrivial]);
    std::printf("%-8d %12.1f %12.1f %12.1f %12.1f\n", round + 1, ms[kTrivial], ms[kControls], ms[kTidewall],
                tidewallReady);
  }
  double best[kPrograms], median[kPrograms];
  for (int i = 0; i < kPrograms; ++i) {
    best[i] = *std::min_element(times[i].begin(), times[i].end());
    median[i] = Median(times[i]);
  }
  const double readyBest = *std::min_element(ready.begin(), ready.end());
  const double readyMedian = Median(ready);
  std::printf("%-8s %12.1f %12.1f %12.1f %12.1f\n", "best", best[kTrivial], best[kControls], best[kTidewall], readyBest);
  std::printf("%-8s %12.1f %12.1f %12.1f %12.1f\n", "median", median[kTrivial], median[kControls], median[kTidewall],
              readyMedian);
  std::printf("ratio of the best: %.2f\n", best[kTidewall] / best[kTrivial]);
  std::printf("ratio Tidewall / trivial window (medians): %.2f\n", median[kTidewall] / median[kTrivial]);
  std::printf("ratio common controls window / trivial window (medians): %.2f\n", median[kControls] / median[kTrivial]);
  std::printf("ratio Tidewall ready / trivial window (medians): %.2f\n", readyMedian / median[kTrivial]);
  std::printf("round by round, medians: visible %.2f, ready %.2f times the trivial window\n", Median(roundVisible),
              Median(roundReady));
  return 0;
}
