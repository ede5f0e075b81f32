#include "pagekit/UOperateProcess.h"

#include <algorithm>
#include <unordered_map>

#include "common/PathKey.h"
#include "common/Text.h"

namespace tw {

TOperateProcess::TOperateProcess(Processes& processes, std::function<void()> processMessages)
    : processes_(processes), processMessages_(std::move(processMessages)) {}

void TOperateProcess::EnumProcessWindows() {
  list_.clear();
  std::vector<WindowInfo> windows = processes_.TopLevelWindows();
  // One snapshot serves every window of this enumeration.
  std::unordered_map<uint32_t, std::string> exeOf;
  for (ProcessEntry& process : processes_.Snapshot()) exeOf.try_emplace(process.processId, std::move(process.exeFile));
  list_.reserve(windows.size());
  for (WindowInfo& window : windows) {
    TProcessInfo info;
    auto exe = exeOf.find(window.processId);
    if (exe != exeOf.end()) info.ExeName = AsciiUpper(exe->second);
    info.WindowTitle = std::move(window.title);
    info.Visible = window.visible;
    info.WindowHandle = window.handle;
    info.WindowClass = std::move(window.className);
    info.ThreadId = window.threadId;
    info.ProcessId = window.processId;
    list_.push_back(std::move(info));
  }
}

bool TOperateProcess::KillProcessById(uint32_t processId) {
  processes_.Terminate(processId);
  if (processMessages_) processMessages_();
  EnumProcessWindows();
  for (const TProcessInfo& info : list_)
    if (info.ProcessId == processId) return false;
  return true;
}

bool TOperateProcess::ExeNameMatches(std::string_view exeName, std::string_view target) {
  if (target.empty() || exeName.size() < target.size()) return false;
  if (exeName.size() == target.size()) return exeName == target;
  return exeName.substr(exeName.size() - target.size()) == target && exeName[exeName.size() - target.size() - 1] == '\\';
}

template <class Matches>
bool TOperateProcess::KillAllMatching(Matches matches) {
  for (int kills = 0; kills < kMaxKills; ++kills) {
    EnumProcessWindows();
    const auto match = std::find_if(list_.begin(), list_.end(), matches);
    if (match == list_.end()) return true;
    if (!KillProcessById(match->ProcessId)) return false;
  }
  return false;
}

bool TOperateProcess::KillProcessByName(std::string_view name, bool all) {
  const std::string target = AsciiUpper(RightOfChar(RightOfChar(name, 0, '\\'), 0, ':'));
  if (target.empty()) return false;
  const auto matches = [&](const TProcessInfo& info) { return ExeNameMatches(info.ExeName, target); };
  if (all) return KillAllMatching(matches);
  EnumProcessWindows();
  const auto match = std::find_if(list_.begin(), list_.end(), matches);
  return match == list_.end() || KillProcessById(match->ProcessId);
}

bool TOperateProcess::KillProcessByPath(std::string_view path) {
  const std::string target = PathKey(path);
  // A drive and a file name at least: "C:\X" or "\\SERVER\SHARE\X".
  const bool full = (target.size() > 3 && target[1] == ':' && target[2] == '\\') ||
                    (target.starts_with("\\\\") && std::count(target.begin(), target.end(), '\\') >= 4);
  if (!full) return false;
  // Asked once per process, however many windows it has. A match is asked
  // again next round: its id may then belong to another program.
  std::unordered_map<uint32_t, bool> runsTarget;
  const auto matches = [&](const TProcessInfo& info) {
    auto known = runsTarget.find(info.ProcessId);
    if (known == runsTarget.end()) {
      const auto image = processes_.ImagePath(info.ProcessId);
      known = runsTarget.emplace(info.ProcessId, image && PathKey(*image) == target).first;
    }
    if (!known->second) return false;
    runsTarget.erase(known);
    return true;
  };
  return KillAllMatching(matches);
}

}  // namespace tw
