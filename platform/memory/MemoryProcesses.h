#pragma once
// An in-memory process table with top-level windows, for tests: processes
// with their snapshot names, image paths and modules, windows owned by them
// (or by processes that have already left the snapshot), processes that
// refuse to end, processes only an administrator opens, processes no one may
// read (a protected one), and a hook that runs when one ends (a program that
// starts itself again).
//
// Rights, as Windows gives them to a program: the snapshot and the windows
// list every process for every user. A standard user (the default) opens,
// reads and ends its own processes only; a service's, another user's or an
// elevated program's (AdministratorOnly) refuse it. An administrator opens
// those too once the debug privilege is switched on, which only its token
// holds. A protected process (RefuseReading) refuses everyone.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace tw {

class MemoryProcesses final : public Processes {
 public:
  enum class User { Standard, Administrator };

  explicit MemoryProcesses(User user = User::Standard) : table_(std::make_shared<Table>()), user_(user) {}

  std::vector<WindowInfo> TopLevelWindows() override { return table_->windows; }
  std::vector<ProcessEntry> Snapshot() override { return table_->processes; }
  std::optional<std::string> ImagePath(uint32_t processId) override {
    if (!Running(processId)) return std::nullopt;
    const auto path = table_->imagePaths.find(processId);
    if (path == table_->imagePaths.end()) return std::nullopt;
    return path->second;
  }

  ProcessModules Modules(uint32_t processId) override {
    if (!Running(processId)) return {ProcessAccess::Gone, {}};
    if (!Opens(processId)) return {ProcessAccess::Refused, {}};
    const auto modules = table_->modules.find(processId);
    if (modules == table_->modules.end()) return {ProcessAccess::Opened, {}};
    return {ProcessAccess::Opened, modules->second};
  }
  bool EnableDebugPrivilege(bool enable) override {
    debugEnabled_ = enable && user_ == User::Administrator;
    return debugEnabled_ == enable;
  }

  bool Terminate(uint32_t processId) override {
    Table& t = *table_;
    ++t.terminateCalls;
    auto it = std::find_if(t.processes.begin(), t.processes.end(),
                           [&](const ProcessEntry& p) { return p.processId == processId; });
    if (it == t.processes.end() || !Opens(processId)) return false;
    if (std::find(t.protectedIds.begin(), t.protectedIds.end(), processId) != t.protectedIds.end()) return false;
    const ProcessEntry ended = *it;
    t.processes.erase(it);
    std::erase_if(t.windows, [&](const WindowInfo& w) { return w.processId == processId; });
    t.terminated.push_back(processId);
    if (t.onTerminate) t.onTerminate(ended);
    return true;
  }

  // The same processes as an administrator, or a standard user, sees them,
  // each view with its own debug privilege. Valid while this object lives
  // and is not assigned to.
  MemoryProcesses& Administrator() { return As(User::Administrator); }
  MemoryProcesses& StandardUser() { return As(User::Standard); }

  // Test set-up. Without an image path the process refuses to tell it.
  void AddProcess(uint32_t processId, std::string exeFile, uint32_t parent = 0, std::string imagePath = {}) {
    table_->processes.push_back({processId, parent, std::move(exeFile)});
    if (!imagePath.empty()) table_->imagePaths[processId] = std::move(imagePath);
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
    table_->modules[processId] = std::move(modules);
  }
  // A service's, another user's or an elevated program's process: a standard
  // user may not open it (nor read or end it); an administrator may, with the
  // debug privilege on.
  void AdministratorOnly(uint32_t processId) { table_->administratorOnly.insert(processId); }
  // A protected process: it refuses to be opened by anyone.
  void RefuseReading(uint32_t processId) { table_->unreadable.insert(processId); }
  // The process and its windows stay when asked to end.
  void Protect(uint32_t processId) { table_->protectedIds.push_back(processId); }
  // Runs after a process has ended (its entry is passed).
  void OnTerminate(std::function<void(const ProcessEntry&)> hook) { table_->onTerminate = std::move(hook); }

  // Inspection.
  bool DebugPrivilegeEnabled() const { return debugEnabled_; }
  const std::vector<uint32_t>& Terminated() const { return table_->terminated; }
  int TerminateCalls() const { return table_->terminateCalls; }
  bool Running(uint32_t processId) const {
    return std::any_of(table_->processes.begin(), table_->processes.end(),
                       [&](const ProcessEntry& p) { return p.processId == processId; });
  }

 private:
  struct Table {
    std::vector<ProcessEntry> processes;
    std::map<uint32_t, std::string> imagePaths;
    std::vector<WindowInfo> windows;
    std::map<uint32_t, std::vector<ModuleEntry>> modules;
    std::set<uint32_t> administratorOnly;
    std::set<uint32_t> unreadable;
    std::vector<uint32_t> protectedIds;
    std::vector<uint32_t> terminated;
    std::function<void(const ProcessEntry&)> onTerminate;
    int terminateCalls = 0;
    uint64_t nextHandle = 0;
  };

  MemoryProcesses(std::shared_ptr<Table> table, User user) : table_(std::move(table)), user_(user) {}
  MemoryProcesses& As(User user) {
    if (user == user_) return *this;
    if (!otherUser_) otherUser_.reset(new MemoryProcesses(table_, user));
    return *otherUser_;
  }
  // Whether this user may open the running process.
  bool Opens(uint32_t processId) const {
    if (table_->unreadable.contains(processId)) return false;
    return !table_->administratorOnly.contains(processId) || (user_ == User::Administrator && debugEnabled_);
  }

  std::shared_ptr<Table> table_;
  User user_;
  bool debugEnabled_ = false;
  std::unique_ptr<MemoryProcesses> otherUser_;  // made on first use by As
};

}  // namespace tw
