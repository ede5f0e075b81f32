#pragma once
// The contract suites' target over the real adapters, plus the helpers the
// Windows tests share: Wine detection and a second process that holds a file.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {

// True under Wine (ntdll exports wine_get_version there, never on Windows).
bool RunningUnderWine();
// tw_testhelper.exe beside the test program: "hold FILE EVENTS" keeps the file
// open without sharing, "exit N" ends with code N; it carries a version resource.
std::string TestHelperExe();

// A second process that holds something while this lives: by default the
// file open, without sharing; with a verb of tw_testhelper ("lock", "mutex")
// what that verb takes.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) : HeldFile("hold", path) {}
  HeldFile(const std::string& verb, const std::string& argument);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Holding() const { return holding_; }
  // The helper's exit code once it ended without holding; STILL_ACTIVE while it holds.
  DWORD ExitCode() const;
  // Ends the helper at once, as a crash would, without letting go first.
  void Kill();

 private:
  HANDLE ready_ = nullptr;
  HANDLE quit_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool holding_ = false;
};

class Win32Target final : public PlatformTarget {
 public:
  Win32Target();
  ~Win32Target() override;
  Platform Get() override { return platform_.Get(); }
  bool UnderWine() const override { return wine_; }
  std::string ScratchFolder() override;
  // Under Wine a folder of the host's /tmp through Z:, which Wine keeps as
  // another volume; none on Windows.
  std::string OtherVolumeFolder() override;
  bool ReadOnlyIsEnforced() override;
  std::shared_ptr<void> HoldOpen(const std::string& path) override;
  std::shared_ptr<void> AnswerShellQuestion() override;
  // The test prefix runs with every right: a key cannot be closed to the user.
  bool DenyAccess(RegRoot, const std::string&) override { return false; }
  // The real registry when this process may not change machine-wide keys (a
  // test run on Windows not as administrator); never under Wine, which runs
  // as root and grants every right.
  Registry* StandardUserRegistry() override;
  std::string ExitingProgram(uint32_t exitCode) override;
  std::string LingeringProgram() override;
  std::string VersionedFile() override { return TestHelperExe(); }
  // A junction; under Wine, which makes none, a Unix link (removed again
  // when the target goes).
  bool MakeJunction(const std::string& link, const std::string& target) override;
  void MakeShortcut(const std::string& linkFile, const std::string& target, const std::string& arguments) override;

 private:
  Win32Platform platform_;
  bool wine_;
  std::vector<std::string> scratch_;
  std::vector<std::string> unixLinks_;
};

}  // namespace tw::testing
