#pragma once
// Running programs as the features see them: the desktop's top-level windows
// with the thread and process that own them, the system's process snapshot,
// the modules a process has loaded (or why they are not to be had) with when
// it started and the program file it runs, the debug privilege, and a
// process opened once to be checked and ended through that one handle.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// One top-level window, in the order the system enumerates them.
struct WindowInfo {
  uint64_t handle = 0;
  std::string title;      // at most 255 characters
  std::string className;  // at most 255 characters
  bool visible = false;
  uint32_t threadId = 0;   // the thread that created the window
  uint32_t processId = 0;  // the process that owns it
};

// One entry of the process snapshot.
struct ProcessEntry {
  uint32_t processId = 0;
  uint32_t parentProcessId = 0;
  // The program file as the snapshot names it: a bare file name on Windows NT
  // and later, a full path on Windows 95/98/Me. At most 260 characters.
  std::string exeFile;
};

// One module of a process, as the system lists them (the program first).
struct ModuleEntry {
  std::string name;  // the file name alone ("kernel32.dll")
  std::string path;  // the full path as the system reports it, whole
  uint32_t imageSize = 0;
  // Addresses in the other process are pointer-sized: a 64-bit process loads
  // modules above 4 GB.
  uint64_t entryPoint = 0;
};

// Whether a process could be opened to be read. The snapshot lists every
// process of the system, but a program not run as administrator may open
// only its own user's processes that run with no more rights than it has:
// services, other users' and elevated programs refuse it.
enum class ProcessAccess : uint8_t {
  Opened,   // read; its modules may still be none (it is starting, or a process of the other width)
  Refused,  // it runs, but refuses this program (another user's, elevated or protected)
  Gone,     // no such process: it has ended, or the identifier was never one
};

struct ProcessModules {
  ProcessAccess access = ProcessAccess::Gone;
  // The modules, the program first; empty unless opened.
  std::vector<ModuleEntry> list;
  // Asked through the same handle, unless refused or gone: when the process
  // started (see ProcessHandle::CreationTime) and its program file's full
  // path (ProcessHandle::ImagePath), which a process of the other width
  // tells though it lists no modules.
  uint64_t creationTime = 0;
  std::optional<std::string> imagePath;
};

// What a listing saw of a process, to tell it later from a process that got
// its identifier after it ended: identifiers are reused at once, and another
// copy of the same program has the same file but started at another time.
struct ProcessIdentity {
  uint32_t processId = 0;
  uint64_t creationTime = 0;  // 0 when the listing could not ask
  std::optional<std::string> imagePath;
};

// One process, held open: the identifier it was opened by cannot pass to
// another process while the handle lives, so what it tells and what it ends
// are that one process's.
class ProcessHandle {
 public:
  virtual ~ProcessHandle() = default;
  // When the process started, in the system's 100-nanosecond ticks since
  // 1601; 0 when the system does not tell.
  virtual uint64_t CreationTime() = 0;
  // The full path of its program file ("C:\dir\prog.exe"); nothing when
  // the system does not tell.
  virtual std::optional<std::string> ImagePath() = 0;
  // Whether the process is marked critical: Windows stops when it ends.
  // False when the system does not tell.
  virtual bool Critical() = 0;
  // Asks the system to end it with exit code 0 and gives it a short while
  // to go away. True when it is no longer running (also when it had already
  // ended); false when it was refused or still runs.
  virtual bool Terminate() = 0;
};

struct OpenedProcess {
  // Refused: it runs, but may not be asked or ended by this program.
  ProcessAccess access = ProcessAccess::Gone;
  std::unique_ptr<ProcessHandle> handle;  // set when opened
};

// The idle process (0) and the system process (4 on every Windows this
// program runs on) are the kernel's, not programs: they have no modules and
// refuse to be opened or ended.
inline bool IsIdleOrSystemProcess(uint32_t processId) { return processId == 0 || processId == 4; }

class Processes {
 public:
  virtual ~Processes() = default;
  // Every top-level window of the desktop, visible or not.
  virtual std::vector<WindowInfo> TopLevelWindows() = 0;
  // Every running process, in the snapshot's order, whether this program may
  // open it or not; empty when the system cannot list them.
  virtual std::vector<ProcessEntry> Snapshot() = 0;
  // The modules of the process, the program first, every one of them, with
  // whether it could be opened at all.
  virtual ProcessModules Modules(uint32_t processId) = 0;
  // Switches the debug privilege of this program on or off, which lets an
  // administrator read and end other users' processes. True when the system
  // granted it (a standard user does not hold it).
  virtual bool EnableDebugPrivilege(bool enable) = 0;
  // Opens the running process to be asked and ended; a process that has
  // ended is Gone even while another program's handle keeps it openable.
  virtual OpenedProcess Open(uint32_t processId) = 0;
};

}  // namespace tw
