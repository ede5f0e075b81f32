// The lock of an INI file or a backup index between programs: each
// program's hold shuts the other out until it lets go or ends, however it
// ends; the named mutex the lock once was shuts nothing out any more, since
// any user's program could open and hold that one.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/PathKey.h"
#include "tests/platform/Win32Target_win.h"

namespace tw::testing {
namespace {

using namespace std::chrono_literals;

// The name of the machine-wide mutex that once was a file's lock.
std::string FormerMutexName(const std::string& file) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : PathKey(file)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "Global\\Tidewall-ini-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

class ProfileLockBetweenPrograms : public ::testing::Test {
 protected:
  Win32Target target_;
  const std::string file_ = target_.ScratchFolder() + "Common.ini";
  std::unique_ptr<ProfileFile> profiles_ = CreateWin32ProfileFile();
};

TEST_F(ProfileLockBetweenPrograms, EachProgramsHoldShutsTheOtherOutUntilItLetsGo) {
  {
    HeldFile other("lock", file_);
    ASSERT_TRUE(other.Holding()) << "the other program could not take the lock: " << other.ExitCode();
    EXPECT_THROW(profiles_->Lock(file_, 100ms), LockBusyError);
  }
  auto held = profiles_->Lock(file_, 0ms);
  {
    HeldFile other("lock", file_);
    EXPECT_FALSE(other.Holding()) << "both programs held the lock";
    EXPECT_EQ(other.ExitCode(), 4u);
  }
  held.reset();
  HeldFile after("lock", file_);
  EXPECT_TRUE(after.Holding()) << "the lock stayed after it was let go: " << after.ExitCode();
}

TEST_F(ProfileLockBetweenPrograms, AProgramEndedWhileHoldingItFreesTheLock) {
  HeldFile other("lock", file_);
  ASSERT_TRUE(other.Holding()) << other.ExitCode();
  other.Kill();
  {
    const auto held = profiles_->Lock(file_, 500ms);
    IniFile ini(*profiles_, file_);
    ini.WriteString("Main", "Alarm", "1");
  }
  EXPECT_EQ(GetFileAttributesA(LockFileName(file_).c_str()), INVALID_FILE_ATTRIBUTES) << "the lock file stayed";
}

TEST_F(ProfileLockBetweenPrograms, AProgramHoldingTheFormerMutexShutsNothingOut) {
  HeldFile squatter("mutex", FormerMutexName(file_));
  ASSERT_TRUE(squatter.Holding()) << squatter.ExitCode();
  IniFile ini(*profiles_, file_);
  ini.LockWait = 100ms;
  ini.WriteString("Main", "Alarm", "1");
  EXPECT_EQ(ini.ReadString("Main", "Alarm", ""), "1");
}

}  // namespace
}  // namespace tw::testing
