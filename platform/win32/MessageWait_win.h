#pragma once
// Waits that keep the thread's windows answering: paints, clicks, and the
// messages another program sends (installers and uninstallers send to every
// top-level window and wait for each answer). A WM_QUIT that comes meanwhile
// is taken off the queue and held, so it neither ends the wait nor wakes it
// again and again, and is posted again once, when the wait is over, for the
// message loop that must still see it.
#include <windows.h>

#include <chrono>
#include <optional>
#include <vector>

namespace tw {

// A WM_QUIT taken off the queue during a wait, posted again as this goes.
class HeldQuit {
 public:
  HeldQuit() = default;
  ~HeldQuit();
  HeldQuit(const HeldQuit&) = delete;
  HeldQuit& operator=(const HeldQuit&) = delete;
  void Hold(int code);

 private:
  bool held_ = false;
  int code_ = 0;
};

// Waits until one of `handles` (at most MAXIMUM_WAIT_OBJECTS - 1) is
// signalled, serving messages; its index, or nothing once `deadline`
// (GetTickCount64; 0 for none) has passed.
std::optional<size_t> WaitForAnyServingMessages(const std::vector<HANDLE>& handles, ULONGLONG deadline,
                                                HeldQuit& quit);

// Waits `time`, serving messages (a page's pause: a service start polled).
void WaitServingMessages(std::chrono::milliseconds time);

}  // namespace tw
