#pragma once
// What the process contract suite runs against: the fake process table, or
// the real system (under Wine) with a windowless program of ours started for
// each test and ended with the target.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory/MemoryProcesses.h"

namespace tw::testing {

class ProcessesTarget {
 public:
  virtual ~ProcessesTarget() = default;
  // The system as an administrator sees it.
  virtual Processes& Get() = 0;
  // Starts the windowless program and waits until it has loaded; its
  // identifier (0 when it could not start) and its program file's full path.
  virtual uint32_t Start(std::string& programPath) = 0;
  // Starts it so that no program may open it (as a protected process is
  // started, or one whose security lets no one in), this one included.
  virtual uint32_t StartShutOut(std::string& programPath) = 0;
  // The same system as a program not run as administrator sees it; nullptr
  // when the target cannot show one (Wine runs every program as root).
  virtual Processes* StandardUser() = 0;
  // Starts the program as an administrator would start it elevated (or as a
  // service would run it): a standard user may not open it. Only for a
  // target with a standard user.
  virtual uint32_t StartElevated(std::string& programPath) = 0;
};

struct ProcessesTargetFactory {
  std::string name;
  std::function<std::unique_ptr<ProcessesTarget>()> make;
};
inline void PrintTo(const ProcessesTargetFactory& factory, std::ostream* out) { *out << factory.name; }

// The fake, listed as Windows lists a program: the program first, then the
// system's libraries; the kernel's idle and system processes refuse reading.
// Get() is an administrator, as Wine's real system is.
class MemoryProcessesTarget final : public ProcessesTarget {
 public:
  MemoryProcessesTarget() {
    processes_.AddProcess(0, "[System Process]");
    processes_.RefuseReading(0);
    processes_.AddProcess(4, "System");
    processes_.RefuseReading(4);
  }
  Processes& Get() override { return processes_; }
  Processes* StandardUser() override { return &processes_.StandardUser(); }
  uint32_t StartElevated(std::string& programPath) override {
    const uint32_t id = Start(programPath);
    processes_.AdministratorOnly(id);
    return id;
  }
  uint32_t StartShutOut(std::string& programPath) override {
    const uint32_t id = Start(programPath);
    processes_.RefuseReading(id);
    return id;
  }
  uint32_t Start(std::string& programPath) override {
    const uint32_t id = nextId_;
    nextId_ += 4;
    programPath = "C:\\Tests\\tw_testhelper.exe";
    processes_.AddProcess(id, "tw_testhelper.exe", 0, programPath);
    processes_.SetModules(id, {{"tw_testhelper.exe", programPath, 0x2A000, 0x140001400},
                               {"ntdll.dll", "C:\\windows\\system32\\ntdll.dll", 0x1F0000, 0},
                               {"kernel32.dll", "C:\\windows\\system32\\kernel32.dll", 0xB0000, 0x7FFA10011000}});
    return id;
  }

 private:
  MemoryProcesses processes_{MemoryProcesses::User::Administrator};
  uint32_t nextId_ = 0x104;
};

// The targets of this build: the fake always, the real system on Windows.
std::vector<ProcessesTargetFactory> ProcessesTargets();

}  // namespace tw::testing
