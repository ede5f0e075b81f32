#include "pagekit/UOperateProcess.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/PathKey.h"
#include "common/Text.h"

namespace tw {

bool EndStopsWindows(ProcessHandle& process, const std::optional<std::string>& imagePath, std::string_view systemDir) {
  if (process.Critical()) return true;
  if (!imagePath || systemDir.empty()) return false;
  const std::string image = PathKey(*imagePath);
  const std::string folder = PathKey(systemDir) + "\\";
  if (!image.starts_with(folder)) return false;
  const std::string_view name = std::string_view(image).substr(folder.size());
  return std::any_of(std::begin(kWindowsOwnPrograms), std::end(kWindowsOwnPrograms),
                     [&](const char* own) { return name == AsciiUpper(own); });
}

TListedProcess::TListedProcess(Processes& processes, const ProcessIdentity& listed, std::string_view systemDir) {
  OpenedProcess opened = processes.Open(listed.processId);
  if (!opened.handle) {
    state_ = opened.access == ProcessAccess::Refused ? TListedState::Refused : TListedState::Gone;
    return;
  }
  ProcessHandle& process = *opened.handle;
  const uint64_t started = process.CreationTime();
  if (listed.creationTime == 0 || started == 0) {
    state_ = TListedState::Unchecked;
    return;
  }
  const std::optional<std::string> image = process.ImagePath();
  const bool sameImage = image.has_value() == listed.imagePath.has_value() &&
                         (!image || PathKey(*image) == PathKey(*listed.imagePath));
  // Another copy of the same program started later; another program may have
  // started within the same tick of the system's clock.
  if (started != listed.creationTime || !sameImage) {
    state_ = TListedState::Gone;
    return;
  }
  if (EndStopsWindows(process, image, systemDir)) {
    state_ = TListedState::StopsWindows;
    return;
  }
  state_ = TListedState::Listed;
  handle_ = std::move(opened.handle);
}

bool TListedProcess::End() { return state_ == TListedState::Listed && handle_->Terminate(); }

TOperateProcess::TOperateProcess(Processes& processes, std::function<void()> processMessages, std::string systemDir)
    : processes_(processes), processMessages_(std::move(processMessages)), systemDir_(std::move(systemDir)) {}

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

bool TOperateProcess::EndThrough(ProcessHandle& process) {
  const bool ended = process.Terminate();
  if (processMessages_) processMessages_();
  return ended;
}

bool TOperateProcess::KillProcessByPath(std::string_view path) {
  const std::string target = PathKey(path);
  // A drive and a file name at least: "C:\X" or "\\SERVER\SHARE\X".
  const bool full = (target.size() > 3 && target[1] == ':' && target[2] == '\\') ||
                    (target.starts_with("\\\\") && std::count(target.begin(), target.end(), '\\') >= 4);
  if (!full) return false;
  for (int kills = 0; kills < kMaxKills; ++kills) {
    EnumProcessWindows();
    // The first listed process that runs the file, asked once per process
    // however many windows it has, and ended through the handle it was
    // asked through.
    std::unordered_set<uint32_t> asked;
    std::unique_ptr<ProcessHandle> match;
    for (const TProcessInfo& info : list_) {
      if (!asked.insert(info.ProcessId).second) continue;
      OpenedProcess opened = processes_.Open(info.ProcessId);
      if (!opened.handle) continue;
      const std::optional<std::string> image = opened.handle->ImagePath();
      if (!image || PathKey(*image) != target || EndStopsWindows(*opened.handle, image, systemDir_)) continue;
      match = std::move(opened.handle);
      break;
    }
    if (!match) return true;
    if (!EndThrough(*match)) return false;
  }
  return false;
}

}  // namespace tw
