// The contract targets of a build without Windows: the fakes.
#include "platform/memory/MemoryPacketCapture.h"
#include "tests/platform/CaptureTarget.h"
#include "tests/platform/EventLogTarget.h"
#include "tests/platform/MemoryTarget.h"
#include "tests/platform/ProcessesTarget.h"
#include "tests/platform/NetTablesTarget.h"
#include "tests/platform/ScheduledTasksTarget.h"
#include "tests/platform/ServicesTarget.h"

namespace tw::testing {

std::vector<TargetFactory> ContractTargets() {
  return {{"Memory", [] { return std::unique_ptr<PlatformTarget>(new MemoryTarget()); }}};
}

std::vector<ServicesTargetFactory> ServicesTargets() {
  return {{"Memory", [] { return std::unique_ptr<ServicesTarget>(new MemoryServicesTarget()); }}};
}

std::vector<ScheduledTasksTargetFactory> ScheduledTasksTargets() {
  return {{"Memory", [] { return std::unique_ptr<ScheduledTasksTarget>(new MemoryScheduledTasksTarget()); }}};
}

std::vector<ProcessesTargetFactory> ProcessesTargets() {
  return {{"Memory", [] { return std::unique_ptr<ProcessesTarget>(new MemoryProcessesTarget()); }}};
}

std::vector<NetTablesTargetFactory> NetTablesTargets() {
  return {{"Memory", [] { return std::unique_ptr<NetTablesTarget>(new MemoryNetTablesTarget()); }}};
}

std::unique_ptr<PacketCapture> MakeMemoryCapture() {
  auto capture = std::make_unique<MemoryPacketCapture>();
  capture->SetAddresses({"192.168.1.20", "10.0.0.7"});
  return capture;
}

std::vector<CaptureTargetFactory> CaptureTargets() {
  return {{"Memory", MakeMemoryCapture}};
}

std::vector<EventLogTargetFactory> EventLogTargets() {
  return {{"Memory", [] { return std::unique_ptr<EventLogTarget>(new MemoryEventLogTarget()); }}};
}

}  // namespace tw::testing
