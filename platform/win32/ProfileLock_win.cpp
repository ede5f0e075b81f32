// A file's lock is "<file>.lock" beside it, opened without sharing and
// deleted when closed. Only a user who may write the folder can make it, so
// in a folder only administrators may write no other user's program can take
// it and hold up an elevated run; a program that ends while holding it
// (however it ends) lets go with its handles. The threads of this program
// share one open lock file per file: the thread holding it takes it again
// freely, another waits for it as another program would.
#include "platform/win32/ProfileLock_win.h"

#include <windows.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "common/PathKey.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "platform/win32/WidePath_win.h"

namespace tw {
namespace {

using Clock = std::chrono::steady_clock;

struct Holder {
  DWORD thread = 0;
  int depth = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
};

// Entries stay once made: a program locks only a few files.
std::mutex tableMutex;
std::condition_variable freed;
std::map<std::string, Holder> holders;

// How often a held lock file is tried again while the wait lasts.
constexpr DWORD kRetryMs = 15;

// A lock file that exists, or one being deleted as its holder closed it
// (the system then refuses access rather than sharing).
bool LockFilePresent(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

HANDLE OpenLockFile(const std::string& file, Clock::time_point deadline) {
  const std::wstring path = WidePath(LockFileName(file));
  while (true) {
    // A lock file that nobody holds, left where deletion on close did not
    // happen, is simply taken over.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && !(error == ERROR_ACCESS_DENIED && LockFilePresent(path)))
      throw ProfileError(LockFileRefusedMessage(file));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw LockBusyError(LockRefusedMessage(file));
    Sleep(static_cast<DWORD>(left < kRetryMs ? left : kRetryMs));
  }
}

void Release(const std::string& key) {
  std::lock_guard guard(tableMutex);
  Holder& holder = holders[key];
  if (--holder.depth > 0) return;
  if (holder.file != INVALID_HANDLE_VALUE) CloseHandle(holder.file);
  holder.file = INVALID_HANDLE_VALUE;
  freed.notify_all();
}

}  // namespace

std::shared_ptr<void> TakeProfileLock(const std::string& file, std::chrono::milliseconds wait) {
  RequireNoNulPath(file);
  const std::string key = PathKey(file);
  const auto deadline = Clock::now() + wait;
  const DWORD self = GetCurrentThreadId();
  {
    std::unique_lock guard(tableMutex);
    Holder& holder = holders[key];
    if (holder.depth == 0 || holder.thread != self) {
      if (!freed.wait_until(guard, deadline, [&] { return holder.depth == 0; }))
        throw LockBusyError(LockRefusedMessage(file));
      // Taken for this thread while the lock file is opened, so that the
      // program's other threads wait here rather than at the file.
      holder.thread = self;
      holder.depth = 1;
      guard.unlock();
      HANDLE opened = INVALID_HANDLE_VALUE;
      try {
        opened = OpenLockFile(file, deadline);
      } catch (...) {
        Release(key);
        throw;
      }
      guard.lock();
      holder.file = opened;
    } else {
      ++holder.depth;
    }
  }
  // Any non-null pointer will do: only the deleter matters.
  return std::shared_ptr<void>(&freed, [key](void*) { Release(key); });
}

}  // namespace tw
