#include "platform/win32/MessageWait_win.h"

#include <algorithm>

namespace tw {

HeldQuit::~HeldQuit() {
  if (held_) PostQuitMessage(code_);
}

void HeldQuit::Hold(int code) {
  held_ = true;
  code_ = code;
}

std::optional<size_t> WaitForAnyServingMessages(const std::vector<HANDLE>& handles, ULONGLONG deadline,
                                                HeldQuit& quit) {
  const auto count = static_cast<DWORD>(handles.size());
  for (;;) {
    DWORD timeout = INFINITE;
    if (deadline != 0) {
      const ULONGLONG now = GetTickCount64();
      timeout = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
    }
    const DWORD woken = MsgWaitForMultipleObjects(count, handles.data(), FALSE, timeout, QS_ALLINPUT);
    if (woken < WAIT_OBJECT_0 + count) return woken - WAIT_OBJECT_0;
    if (woken != WAIT_OBJECT_0 + count) return std::nullopt;  // the time is up (or the wait failed)
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit.Hold(static_cast<int>(message.wParam));
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void WaitServingMessages(std::chrono::milliseconds time) {
  HeldQuit quit;
  WaitForAnyServingMessages({}, GetTickCount64() + static_cast<ULONGLONG>(std::max<int64_t>(1, time.count())), quit);
}

}  // namespace tw
