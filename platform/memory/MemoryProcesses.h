#pragma once
// An in-memory process table with top-level windows, for tests: processes
// with their snapshot names, image paths, start times and modules, windows
// owned by them (or by processes that have already left the snapshot),
// processes that refuse to end, processes only an administrator opens,
// processes no one may read (a protected one), critical processes, and a hook
// that runs when one ends (a program that starts itself again).
//
// Each AddProcess starts a process of its own, later than the one before: a
// process that ends and another that gets its identifier are two processes,
// and a handle opened on the first never reaches the second. What a test
// says of a process (its modules, its rights) belongs to the one running
// under that identifier at the time.
//
// Rights, as Windows gives them to a program: the snapshot and the windows
// list every process for every user. A standard user (the default) opens,
// reads and ends its own processes only; a service's, another user's or an
// elevated program's (AdministratorOnly) refuse it. An administrator opens
// those too once the debug privilege is switched on, which only its token
// holds. A protected process (RefuseReading) refuses everyone.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace tw {

class MemoryProcesses final : public Processes {
 public:
  enum class User { Standard, Administrator };

  // Start times count from 1 January 2026 (in the system's ticks), one
  // second apart.
  static constexpr uint64_t kFirstCreationTime = 134'116'992'000'000'000ull;
  static constexpr uint64_t kCreationStep = 10'000'000ull;

  explicit MemoryProcesses(User user = User::Standard) : table_(std::make_shared<Table>()), user_(user) {}

  std::vector<WindowInfo> TopLevelWindows() override { return table_->windows; }
  std::vector<ProcessEntry> Snapshot() override {
    std::vector<ProcessEntry> entries;
    for (const Process& process : table_->processes) entries.push_back(process.entry);
    return entries;
  }

  ProcessModules Modules(uint32_t processId) override {
    const Process* process = Find(processId);
    if (!process) return {ProcessAccess::Gone, {}, 0, {}};
    if (!Opens(*process)) return {ProcessAccess::Refused, {}, 0, {}};
    return {ProcessAccess::Opened, process->modules, process->creationTime, process->imagePath};
  }
  bool EnableDebugPrivilege(bool enable) override {
    debugEnabled_ = enable && user_ == User::Administrator;
    return debugEnabled_ == enable;
  }

  OpenedProcess Open(uint32_t processId) override {
    const Process* process = Find(processId);
    if (!process) return {ProcessAccess::Gone, nullptr};
    if (!Opens(*process)) return {ProcessAccess::Refused, nullptr};
    return {ProcessAccess::Opened, std::make_unique<Handle>(table_, *process)};
  }

  // The same processes as an administrator, or a standard user, sees them,
  // each view with its own debug privilege. Valid while this object lives
  // and is not assigned to.
  MemoryProcesses& Administrator() { return As(User::Administrator); }
  MemoryProcesses& StandardUser() { return As(User::Standard); }

  // Test set-up. Starts a process; without an image path it refuses to tell it.
  void AddProcess(uint32_t processId, std::string exeFile, uint32_t parent = 0, std::string imagePath = {}) {
    Process process;
    process.entry = {processId, parent, std::move(exeFile)};
    process.serial = ++table_->serials;
    process.creationTime = kFirstCreationTime + process.serial * kCreationStep;
    if (!imagePath.empty()) process.imagePath = std::move(imagePath);
    table_->processes.push_back(std::move(process));
  }
  // The process ends by itself (or another program ends it): it leaves the
  // snapshot with its windows; its identifier is free for the next one.
  void End(uint32_t processId) {
    Table& t = *table_;
    std::erase_if(t.processes, [&](const Process& p) { return p.entry.processId == processId; });
    std::erase_if(t.windows, [&](const WindowInfo& w) { return w.processId == processId; });
  }
  // The running process ends and another starts under its identifier: the
  // same program by default (another copy of it), started later, or at the
  // same time when `sameStart` (the system counts start times in steps of
  // about 16 milliseconds). Its windows go with the first.
  void Replace(uint32_t processId, std::string exeFile, std::string imagePath, bool sameStart = false) {
    const Process* old = Find(processId);
    const uint64_t started = old ? old->creationTime : 0;
    End(processId);
    AddProcess(processId, std::move(exeFile), 0, std::move(imagePath));
    if (sameStart) table_->processes.back().creationTime = started;
  }
  // A top-level window of the process (which need not be in the snapshot);
  // its thread id is derived from the process id. Returns its handle.
  uint64_t AddWindow(uint32_t processId, std::string title = "", std::string className = "Window",
                     bool visible = true) {
    std::vector<WindowInfo>& windows = table_->windows;
    const uint64_t handle = 0x10000 + windows.size() * 4 + table_->nextHandle++;
    windows.push_back({handle, std::move(title), std::move(className), visible, processId * 10 + 1, processId});
    return handle;
  }
  // The process's modules, the program first.
  void SetModules(uint32_t processId, std::vector<ModuleEntry> modules) {
    if (Process* process = Find(processId)) process->modules = std::move(modules);
  }
  // A service's, another user's or an elevated program's process: a standard
  // user may not open it (nor read or end it); an administrator may, with the
  // debug privilege on.
  void AdministratorOnly(uint32_t processId) { Set(processId, &Process::administratorOnly); }
  // A protected process: it refuses to be opened by anyone.
  void RefuseReading(uint32_t processId) { Set(processId, &Process::unreadable); }
  // The process and its windows stay when asked to end.
  void Protect(uint32_t processId) { Set(processId, &Process::staysWhenEnded); }
  // A process marked critical: Windows stops when it ends.
  void MarkCritical(uint32_t processId) { Set(processId, &Process::critical); }
  // Runs after a process has been ended through a handle (its entry is passed).
  void OnTerminate(std::function<void(const ProcessEntry&)> hook) { table_->onTerminate = std::move(hook); }

  // Inspection.
  bool DebugPrivilegeEnabled() const { return debugEnabled_; }
  // The processes ended through a handle, in order.
  const std::vector<uint32_t>& Terminated() const { return table_->terminated; }
  int TerminateCalls() const { return table_->terminateCalls; }
  bool Running(uint32_t processId) const { return Find(processId) != nullptr; }
  // What a listing sees of the running process (nothing known when none runs).
  ProcessIdentity IdentityOf(uint32_t processId) const {
    const Process* process = Find(processId);
    if (!process) return {processId, 0, std::nullopt};
    return {processId, process->creationTime, process->imagePath};
  }

 private:
  struct Process {
    ProcessEntry entry;
    uint64_t serial = 0;  // tells this process from any other that had its identifier
    uint64_t creationTime = 0;
    std::optional<std::string> imagePath;
    std::vector<ModuleEntry> modules;
    bool administratorOnly = false;
    bool unreadable = false;
    bool staysWhenEnded = false;
    bool critical = false;
  };
  struct Table {
    std::vector<Process> processes;  // in snapshot order
    std::vector<WindowInfo> windows;
    std::vector<uint32_t> terminated;
    std::function<void(const ProcessEntry&)> onTerminate;
    int terminateCalls = 0;
    uint64_t nextHandle = 0;
    uint64_t serials = 0;
  };

  // A handle on one process: what it tells is that process's, and it ends
  // that process only, whatever runs under its identifier later.
  class Handle final : public ProcessHandle {
   public:
    Handle(std::shared_ptr<Table> table, const Process& process)
        : table_(std::move(table)),
          serial_(process.serial),
          processId_(process.entry.processId),
          creationTime_(process.creationTime),
          imagePath_(process.imagePath),
          critical_(process.critical) {}
    uint64_t CreationTime() override { return creationTime_; }
    std::optional<std::string> ImagePath() override { return imagePath_; }
    bool Critical() override { return critical_; }
    bool Terminate() override {
      Table& t = *table_;
      ++t.terminateCalls;
      const auto it = std::find_if(t.processes.begin(), t.processes.end(),
                                   [&](const Process& p) { return p.serial == serial_; });
      if (it == t.processes.end()) return true;
      if (it->staysWhenEnded) return false;
      const ProcessEntry ended = it->entry;
      t.processes.erase(it);
      std::erase_if(t.windows, [&](const WindowInfo& w) { return w.processId == processId_; });
      t.terminated.push_back(processId_);
      if (t.onTerminate) t.onTerminate(ended);
      return true;
    }

   private:
    std::shared_ptr<Table> table_;
    uint64_t serial_;
    uint32_t processId_;
    uint64_t creationTime_;
    std::optional<std::string> imagePath_;
    bool critical_;
  };

  MemoryProcesses(std::shared_ptr<Table> table, User user) : table_(std::move(table)), user_(user) {}
  MemoryProcesses& As(User user) {
    if (user == user_) return *this;
    if (!otherUser_) otherUser_.reset(new MemoryProcesses(table_, user));
    return *otherUser_;
  }
  Process* Find(uint32_t processId) const {
    auto& processes = table_->processes;
    const auto it = std::find_if(processes.begin(), processes.end(),
                                 [&](const Process& p) { return p.entry.processId == processId; });
    return it == processes.end() ? nullptr : &*it;
  }
  void Set(uint32_t processId, bool Process::*flag) {
    if (Process* process = Find(processId)) process->*flag = true;
  }
  // Whether this user may open the running process.
  bool Opens(const Process& process) const {
    if (process.unreadable) return false;
    return !process.administratorOnly || (user_ == User::Administrator && debugEnabled_);
  }

  std::shared_ptr<Table> table_;
  User user_;
  bool debugEnabled_ = false;
  std::unique_ptr<MemoryProcesses> otherUser_;  // made on first use by As
};

}  // namespace tw
