// The contract targets of a build without Windows: the fakes.
#include "tests/platform/MemoryTarget.h"
#include "tests/platform/ProcessesTarget.h"
#include "tests/platform/NetTablesTarget.h"
#include "tests/platform/ServicesTarget.h"

namespace tw::testing {

std::vector<TargetFactory> ContractTargets() {
  return {{"Memory", [] { return std::unique_ptr<PlatformTarget>(new MemoryTarget()); }}};
}

std::vector<ServicesTargetFactory> ServicesTargets() {
  return {{"Memory", [] { return std::unique_ptr<ServicesTarget>(new MemoryServicesTarget()); }}};
}

std::vector<ProcessesTargetFactory> ProcessesTargets() {
  return {{"Memory", [] { return std::unique_ptr<ProcessesTarget>(new MemoryProcessesTarget()); }}};
}

std::vector<NetTablesTargetFactory> NetTablesTargets() {
  return {{"Memory", [] { return std::unique_ptr<NetTablesTarget>(new MemoryNetTablesTarget()); }}};
}

}  // namespace tw::testing
