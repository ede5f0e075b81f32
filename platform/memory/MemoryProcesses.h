#pragma once
// An in-memory process table with top-level windows, for tests: processes
// with their snapshot names, image paths and modules, windows owned by them
// (or by processes that have already left the snapshot), processes that
// refuse to end, processes only the debug privilege opens (another user's)
// or that no one may read (a protected one), and a hook that runs when one
// ends (a program that starts itself again).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Processes.h"

namespace tw {

class MemoryProcesses final : public Processes {
 public:
  std::vector<WindowInfo> TopLevelWindows() override { return windows_; }
  std::vector<ProcessEntry> Snapshot() override { return processes_; }
  std::optional<std::string> ImagePath(uint32_t processId) override {
    if (!Running(processId)) return std::nullopt;
    const auto path = imagePaths_.find(processId);
    if (path == imagePaths_.end()) return std::nullopt;
    return path->second;
  }

  std::vector<uint32_t> ProcessIds() override {
    std::vector<uint32_t> ids;
    for (const ProcessEntry& p : processes_) ids.push_back(p.processId);
    return ids;
  }
  std::optional<std::vector<ModuleEntry>> Modules(uint32_t processId) override {
    if (!Running(processId) || unreadable_.contains(processId)) return std::nullopt;
    if (needsDebug_.contains(processId) && !debugEnabled_) return std::nullopt;
    const auto modules = modules_.find(processId);
    if (modules == modules_.end()) return std::vector<ModuleEntry>{};
    return modules->second;
  }
  bool EnableDebugPrivilege(bool enable) override {
    debugEnabled_ = enable && debugHeld_;
    return debugEnabled_ == enable;
  }

  bool Terminate(uint32_t processId) override {
    ++terminateCalls_;
    auto it = std::find_if(processes_.begin(), processes_.end(),
                           [&](const ProcessEntry& p) { return p.processId == processId; });
    if (it == processes_.end()) return false;
    if (std::find(protected_.begin(), protected_.end(), processId) != protected_.end()) return false;
    const ProcessEntry ended = *it;
    processes_.erase(it);
    std::erase_if(windows_, [&](const WindowInfo& w) { return w.processId == processId; });
    terminated_.push_back(processId);
    if (onTerminate_) onTerminate_(ended);
    return true;
  }

  // Test set-up. Without an image path the process refuses to tell it.
  void AddProcess(uint32_t processId, std::string exeFile, uint32_t parent = 0, std::string imagePath = {}) {
    processes_.push_back({processId, parent, std::move(exeFile)});
    if (!imagePath.empty()) imagePaths_[processId] = std::move(imagePath);
  }
  // A top-level window of the process (which need not be in the snapshot);
  // its thread id is derived from the process id. Returns its handle.
  uint64_t AddWindow(uint32_t processId, std::string title = "", std::string className = "Window",
                     bool visible = true) {
    const uint64_t handle = 0x10000 + windows_.size() * 4 + nextHandle_++;
    windows_.push_back({handle, std::move(title), std::move(className), visible, processId * 10 + 1, processId});
    return handle;
  }
  // The process's modules, the program first.
  void SetModules(uint32_t processId, std::vector<ModuleEntry> modules) { modules_[processId] = std::move(modules); }
  // Another user's process: its modules are read only with the debug privilege.
  void NeedsDebugPrivilege(uint32_t processId) { needsDebug_.insert(processId); }
  // A protected process: it refuses to be read at all.
  void RefuseReading(uint32_t processId) { unreadable_.insert(processId); }
  // Whether this program's token holds the privilege (an administrator's does).
  void SetDebugPrivilegeHeld(bool held) { debugHeld_ = held; }
  // The process and its windows stay when asked to end.
  void Protect(uint32_t processId) { protected_.push_back(processId); }
  // Runs after a process has ended (its entry is passed).
  void OnTerminate(std::function<void(const ProcessEntry&)> hook) { onTerminate_ = std::move(hook); }

  // Inspection.
  bool DebugPrivilegeEnabled() const { return debugEnabled_; }
  const std::vector<uint32_t>& Terminated() const { return terminated_; }
  int TerminateCalls() const { return terminateCalls_; }
  bool Running(uint32_t processId) const {
    return std::any_of(processes_.begin(), processes_.end(),
                       [&](const ProcessEntry& p) { return p.processId == processId; });
  }

 private:
  std::vector<ProcessEntry> processes_;
  std::map<uint32_t, std::string> imagePaths_;
  std::vector<WindowInfo> windows_;
  std::map<uint32_t, std::vector<ModuleEntry>> modules_;
  std::set<uint32_t> needsDebug_;
  std::set<uint32_t> unreadable_;
  bool debugHeld_ = true;
  bool debugEnabled_ = false;
  std::vector<uint32_t> protected_;
  std::vector<uint32_t> terminated_;
  std::function<void(const ProcessEntry&)> onTerminate_;
  int terminateCalls_ = 0;
  uint64_t nextHandle_ = 0;
};

}  // namespace tw
