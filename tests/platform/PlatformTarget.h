#pragma once
// What the contract suites run against: the fakes, or the real adapters in a
// scratch folder of the test's Wine prefix. Each suite is written once and
// instantiated for every target the build has.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tw::testing {

class PlatformTarget {
 public:
  virtual ~PlatformTarget() = default;
  virtual Platform Get() = 0;
  // Runs under Wine, where a few documented behaviours differ from Windows.
  virtual bool UnderWine() const = 0;
  // An empty folder for this test, ending in a backslash; gone afterwards.
  virtual std::string ScratchFolder() = 0;

  // Whether a read-only file refuses to be opened for writing. Windows always
  // refuses; Wine run as root does not (root ignores the missing write
  // permission in which Wine keeps the attribute).
  virtual bool ReadOnlyIsEnforced() = 0;
  // Another process holds the file open without sharing until the returned
  // object goes away.
  virtual std::shared_ptr<void> HoldOpen(const std::string& path) = 0;
  // The shell's next question (delete to the recycle bin) is answered Yes.
  virtual std::shared_ptr<void> AnswerShellQuestion() = 0;
  // Makes the registry key unopenable; false when the target cannot.
  virtual bool DenyAccess(RegRoot root, const std::string& path) = 0;
  // The registry as a program not run as administrator sees it, over the same
  // keys as Get().registry (which may change everything); nullptr when the
  // target cannot show one.
  virtual Registry* StandardUserRegistry() = 0;
  // A command line of a program that exits at once with the code.
  virtual std::string ExitingProgram(uint32_t exitCode) = 0;
  // A command line of a program that runs for a minute, then exits with 0.
  virtual std::string LingeringProgram() = 0;
  // Makes a shortcut file pointing at the target with the arguments.
  virtual void MakeShortcut(const std::string& linkFile, const std::string& target, const std::string& arguments) = 0;
  // An empty folder on another volume than ScratchFolder's, ending in a
  // backslash, gone afterwards; "" when the target knows none.
  virtual std::string OtherVolumeFolder() = 0;
  // Makes `link` (a new name) a junction to the folder `target`; false when
  // the target cannot make one.
  virtual bool MakeJunction(const std::string& link, const std::string& target) = 0;
  // A file whose version resource is the one of tests/platform/TestHelper.rc.
  virtual std::string VersionedFile() = 0;
};

struct TargetFactory {
  std::string name;
  std::function<std::unique_ptr<PlatformTarget>()> make;
};

inline void PrintTo(const TargetFactory& factory, std::ostream* out) { *out << factory.name; }
inline std::string TargetName(const ::testing::TestParamInfo<TargetFactory>& info) { return info.param.name; }

// Base of the contract fixtures: a fresh target per test.
class ContractTest : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  void TearDown() override { target_.reset(); }
  PlatformTarget& Target() { return *target_; }
  Platform P() { return target_->Get(); }

 private:
  std::unique_ptr<PlatformTarget> target_;
};

// The targets of this build: the fakes always, the real adapters on Windows.
std::vector<TargetFactory> ContractTargets();

}  // namespace tw::testing
