// The contract targets of the Windows build: the real adapters and the fakes.
#include "platform/memory/MemoryPacketCapture.h"
#include "tests/platform/CaptureTarget.h"
#include "tests/platform/EventLogTarget.h"
#include "tests/platform/MemoryTarget.h"
#include "tests/platform/ProcessesTarget.h"
#include "tests/platform/NetTablesTarget.h"
#include "tests/platform/ScheduledTasksTarget.h"
#include "tests/platform/ServicesTarget.h"
#include "platform/win32/Win32Platform.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {

std::vector<TargetFactory> ContractTargets() {
  return {{"Win32", [] { return std::unique_ptr<PlatformTarget>(new Win32Target()); }},
          {"Memory", [] { return std::unique_ptr<PlatformTarget>(new MemoryTarget()); }}};
}

std::unique_ptr<ServicesTarget> MakeWin32ServicesTarget();

std::vector<ServicesTargetFactory> ServicesTargets() {
  return {{"Win32", MakeWin32ServicesTarget},
          {"Memory", [] { return std::unique_ptr<ServicesTarget>(new MemoryServicesTarget()); }}};
}

std::unique_ptr<ScheduledTasksTarget> MakeWin32ScheduledTasksTarget();

std::vector<ScheduledTasksTargetFactory> ScheduledTasksTargets() {
  return {{"Win32", MakeWin32ScheduledTasksTarget},
          {"Memory", [] { return std::unique_ptr<ScheduledTasksTarget>(new MemoryScheduledTasksTarget()); }}};
}

std::unique_ptr<ProcessesTarget> MakeWin32ProcessesTarget();

std::vector<ProcessesTargetFactory> ProcessesTargets() {
  return {{"Win32", MakeWin32ProcessesTarget},
          {"Memory", [] { return std::unique_ptr<ProcessesTarget>(new MemoryProcessesTarget()); }}};
}

std::unique_ptr<NetTablesTarget> MakeWin32NetTablesTarget();

std::vector<NetTablesTargetFactory> NetTablesTargets() {
  return {{"Win32", MakeWin32NetTablesTarget},
          {"Memory", [] { return std::unique_ptr<NetTablesTarget>(new MemoryNetTablesTarget()); }}};
}

std::unique_ptr<PacketCapture> MakeMemoryCapture() {
  auto capture = std::make_unique<MemoryPacketCapture>();
  capture->SetAddresses({"192.168.1.20", "10.0.0.7"});
  return capture;
}

std::vector<CaptureTargetFactory> CaptureTargets() {
  return {{"Win32", CreateWin32PacketCapture}, {"Memory", MakeMemoryCapture}};
}

std::unique_ptr<EventLogTarget> MakeWin32EventLogTarget();

std::vector<EventLogTargetFactory> EventLogTargets() {
  return {{"Win32", MakeWin32EventLogTarget},
          {"Memory", [] { return std::unique_ptr<EventLogTarget>(new MemoryEventLogTarget()); }}};
}

}  // namespace tw::testing
