// The process stage: every top-level window's program file, classified
// against the process table; spyware and viruses become "Running Process"
// findings, one per window. The program file is the snapshot's name, which
// the system gives every user for every process, so a process that refuses
// this program (an elevated program's window on a standard user's desktop)
// is judged as any other. A finding keeps the process it saw, when that
// started and its image path, so that removal ends that process and no other
// that has its identifier or its name by then; only the processes found are
// opened to ask.
#include <unordered_map>

#include "common/Text.h"
#include "pagekit/UOperateProcess.h"
#include "scanner/ScanDriver.h"
#include "signatures/SignatureTables.h"

namespace tw {

void TScanDriver::RunProcessStage() {
  const int start = page_.TotalP.Position;
  TOperateProcess operate(context_.system.processes);
  operate.EnumProcessWindows();
  const std::vector<TProcessInfo>& list = operate.ProcessInfoList();
  const int64_t n = static_cast<int64_t>(list.size());
  // Asked once per process, however many windows it has.
  std::unordered_map<uint32_t, ProcessIdentity> seen;
  const auto identity = [&](uint32_t processId) -> const ProcessIdentity& {
    auto known = seen.find(processId);
    if (known != seen.end()) return known->second;
    ProcessIdentity found{processId, 0, std::nullopt};
    // One that refuses to be opened keeps an unknown start: removal cannot
    // end it either.
    const OpenedProcess opened = context_.system.processes.Open(processId);
    if (opened.handle) {
      found.creationTime = opened.handle->CreationTime();
      found.imagePath = opened.handle->ImagePath();
    }
    return seen.emplace(processId, std::move(found)).first->second;
  };
  for (int64_t i = 0; i < n; ++i) {
    if (SkipProcessStage) break;
    context_.view.ProcessMessages();
    if (SkipProcessStage) break;
    SetItemProgress(start, i, n);
    AddProcessed(1);
    context_.view.Refresh();
    context_.view.Wait(50);
    const TProcessInfo& info = list[static_cast<size_t>(i)];
    const std::string exe = AsciiLower(info.ExeName);
    std::string analysis = context_.processIndex.Classify(exe);
    page_.LEntry = info.ExeName;
    if (IsVirusVerdict(analysis) || IsSpywareVerdict(analysis)) {
      AddFound();
      AddRow(kRunningProcess, std::move(analysis), "High", exe, kRunningProcessImage).Process = identity(info.ProcessId);
    }
    context_.view.Refresh();
  }
}

}  // namespace tw
