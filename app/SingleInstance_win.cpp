#include "app/SingleInstance_win.h"

#include <atomic>

#include "pagekit/AppContext.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {
namespace {

constexpr char kApplicationClass[] = "TidewallApplication";
constexpr char kInstanceQuestion[] = "Tidewall.RunningInstance";
// What a running instance's marker answers ("TWI1").
constexpr LRESULT kInstanceAnswer = 0x54574931;
constexpr char kSilentMarkerText[] =
    "A window that marks a running Tidewall did not answer as Tidewall does: another program holds it, or that "
    "Tidewall is not responding. Tidewall starts anyway.";

// How long the markers have to answer, all together.
constexpr DWORD kAnswerWaitMs = 2000;
// How long a restart as administrator waits for the instance that started
// it: that one ends as soon as this one runs, once its pages have stopped.
constexpr DWORD kHandOverWaitMs = 15000;

UINT InstanceQuestion() {
  static const UINT message = RegisterWindowMessageA(kInstanceQuestion);
  return message;
}

// Set by the answer of a running instance; answers that come late (after
// the wait) land here harmlessly.
std::atomic<bool> instanceAnswered{false};

void CALLBACK TakeAnswer(HWND, UINT, ULONG_PTR, LRESULT answer) {
  if (answer == kInstanceAnswer) instanceAnswered = true;
}

enum class Found { Nothing, Instance, SilentMarker };

// Every marker is asked at once and the answers are awaited together, so
// however many silent ones another program makes, the start waits no more
// than kAnswerWaitMs.
Found FindRunningInstance() {
  const UINT question = InstanceQuestion();
  instanceAnswered = false;
  bool marked = false;
  for (HWND marker = FindWindowExA(nullptr, nullptr, kApplicationClass, kApplicationTitle); marker;
       marker = FindWindowExA(nullptr, marker, kApplicationClass, kApplicationTitle)) {
    marked = true;
    if (question) SendMessageCallbackA(marker, question, 0, 0, TakeAnswer, 0);
  }
  if (!marked) return Found::Nothing;
  const DWORD start = GetTickCount();
  while (!instanceAnswered) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= kAnswerWaitMs) break;
    // The answers come through this thread's message queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kAnswerWaitMs - waited < 20 ? kAnswerWaitMs - waited : 20,
                              QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  return instanceAnswered ? Found::Instance : Found::SilentMarker;
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded(
      [&]() -> LRESULT {
        if (message == InstanceQuestion() && message != 0) return kInstanceAnswer;
        return DefWindowProcA(window, message, wParam, lParam);
      },
      LRESULT{0});
}

// A program run without administrator rights may still ask an elevated
// instance: the system lets only the messages named here up to it.
// (Windows 7 and later; older systems do not filter.)
void LetTheQuestionIn(HWND window) {
  using FilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  const HMODULE user = GetModuleHandleA("user32.dll");
  const auto filter =
      user ? reinterpret_cast<FilterFn>(reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilterEx")))
           : nullptr;
  // MSGFLT_ALLOW
  if (filter && InstanceQuestion()) filter(window, InstanceQuestion(), 1, nullptr);
}

}  // namespace

void CheckSingleInstance(bool handOver) {
  Found found = FindRunningInstance();
  for (const DWORD start = GetTickCount(); found == Found::Instance && handOver && GetTickCount() - start < kHandOverWaitMs;
       found = FindRunningInstance())
    Sleep(50);
  if (found == Found::Instance) {
    MessageBoxA(nullptr, "Tidewall is already loaded.", "Tidewall", MB_OK | MB_ICONINFORMATION);
    ExitProcess(0);
  }
  if (found == Found::SilentMarker) MessageBoxA(nullptr, kSilentMarkerText, "Tidewall", MB_OK | MB_ICONWARNING);
}

HWND CreateApplicationWindow(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ApplicationWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kApplicationClass;
  RegisterClassExA(&wc);
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kApplicationClass, kApplicationTitle, WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, instance, nullptr);
  if (window) LetTheQuestionIn(window);
  return window;
}

}  // namespace tw
