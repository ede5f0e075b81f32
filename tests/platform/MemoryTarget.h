#pragma once
// The contract suites' target over the in-memory fakes.
#include "platform/memory/MemoryPlatform.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {

// Its registry's user is an administrator, as the real target's under Wine,
// which runs as root.
class MemoryTarget final : public PlatformTarget {
 public:
  MemoryTarget();
  Platform Get() override { return memory_.Get(); }
  bool UnderWine() const override { return false; }
  std::string ScratchFolder() override;
  std::string OtherVolumeFolder() override;
  bool ReadOnlyIsEnforced() override { return true; }
  std::shared_ptr<void> HoldOpen(const std::string& path) override;
  std::shared_ptr<void> AnswerShellQuestion() override;
  bool DenyAccess(RegRoot root, const std::string& path) override;
  Registry* StandardUserRegistry() override { return &memory_.registry.StandardUser(); }
  std::string ExitingProgram(uint32_t exitCode) override;
  std::string LingeringProgram() override;
  std::string VersionedFile() override;
  bool MakeJunction(const std::string& link, const std::string& target) override {
    return memory_.files.MakeJunction(link, target);
  }
  void MakeShortcut(const std::string& linkFile, const std::string& target, const std::string& arguments) override;

  MemoryPlatform& Memory() { return memory_; }

 private:
  MemoryPlatform memory_{MemoryRegistry::User::Administrator};
  int scratchCount_ = 0;
};

}  // namespace tw::testing
