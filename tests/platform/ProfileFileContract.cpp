// The INI contract: the private-profile calls as the settings file and the
// registers in it use them.
#include <thread>

#include "common/Text.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {
namespace {

class ProfileFileContract : public ContractTest {
 protected:
  void SetUp() override {
    ContractTest::SetUp();
    file_ = Target().ScratchFolder() + "Common.ini";
  }
  ProfileFile& Ini() { return P().profiles; }
  std::string file_;
};

TEST_P(ProfileFileContract, AMissingFileReadsAsDefaultsAndIsNotCreatedByDeleting) {
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Alarm", "fallback "), "fallback ");
  EXPECT_TRUE(Ini().ReadSection(file_, "Main").empty());
  Ini().DeleteKey(file_, "Main", "Alarm");
  EXPECT_FALSE(P().files.FileExists(file_));
}

TEST_P(ProfileFileContract, WritesReadBackInFileOrder) {
  Ini().WriteString(file_, "Main", "Autorun", "1");
  Ini().WriteString(file_, "Quarantine", "x.exe", "c:\\windows\\a\\");
  Ini().WriteString(file_, "Main", "Alarm", "0");  // appended to its own section, not the last one
  Ini().WriteString(file_, "main", "AUTORUN", "0");  // overwritten in place, names ignore case
  Ini().WriteString(file_, "Main", "Empty", "");
  EXPECT_EQ(Ini().ReadString(file_, "MAIN", "autorun", "?"), "0");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Empty", "?"), "");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "x.exe", "?"), "?");  // sections keep apart
  EXPECT_EQ(Ini().ReadSection(file_, "Main"), (std::vector<std::string>{"Autorun=0", "Alarm=0", "Empty="}));
  EXPECT_EQ(Ini().ReadSection(file_, "Quarantine"), std::vector<std::string>{"x.exe=c:\\windows\\a\\"});
}

TEST_P(ProfileFileContract, ReadsAHandWrittenFileAsTheSystemDoes) {
  P().files.WriteLines(file_, {"[Main]", "  Spaced  =  value with blanks  ", "Quoted=\"in quotes\"",
                               "", "a=b=c", "SPACED=second", "[Ignore]", "c:\\x.exe="});
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Spaced", "?"), "value with blanks");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Quoted", "?"), "in quotes");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "a", "?"), "b=c");  // the key ends at the first "="
  // One read of the section answers each key as its own read does.
  const auto section = Ini().ReadSection(file_, "Main");
  for (const char* key : {"Spaced", "quoted", "a", "Missing"})
    EXPECT_EQ(SectionValue(section, key).value_or("?"), Ini().ReadString(file_, "Main", key, "?")) << key;
  EXPECT_EQ(Ini().ReadSection(file_, "Ignore"), std::vector<std::string>{"c:\\x.exe="});
  Ini().DeleteKey(file_, "Main", "quoted");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Quoted", "?"), "?");
  EXPECT_EQ(Ini().ReadString(file_, "Main", "a", "?"), "b=c");
  EXPECT_EQ(Ini().ReadString(file_, "Ignore", "c:\\x.exe", "?"), "");
}

TEST_P(ProfileFileContract, LongValuesAndSectionsAreNotCut) {
  const std::string longValue(3000, 'v');
  Ini().WriteString(file_, "Big", "Long", longValue);
  for (int i = 0; i < 300; ++i) Ini().WriteString(file_, "Many", "key" + std::to_string(i), std::string(20, 'x'));
  EXPECT_EQ(Ini().ReadString(file_, "Big", "Long", ""), longValue);
  const auto lines = Ini().ReadSection(file_, "Many");
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines[299], "key299=" + std::string(20, 'x'));
}

TEST_P(ProfileFileContract, TextThatWouldAddLinesIsRefusedAndChangesNothing) {
  Ini().WriteString(file_, "Main", "Alarm", "1");
  const auto before = P().files.ReadLines(file_);
  EXPECT_THROW(Ini().WriteString(file_, "Main", "Alarm", "0\r\n[Evil]\r\nx=1"), ProfileError);
  EXPECT_THROW(Ini().WriteString(file_, "Main", "A\nB", "1"), ProfileError);
  EXPECT_THROW(Ini().WriteString(file_, "Main]\r\n[X", "A", "1"), ProfileError);
  EXPECT_THROW(Ini().WriteString(file_, "Main", "[Evil]", "1"), ProfileError);
  EXPECT_THROW(Ini().WriteString(file_, "Main", "Alarm", std::string("0\0x", 3)), ProfileError);
  EXPECT_EQ(P().files.ReadLines(file_), before);
}

TEST_P(ProfileFileContract, AWriteToAHeldFileFailsAndChangesNothing) {
  Ini().WriteString(file_, "Main", "Alarm", "1");
  {
    auto held = Target().HoldOpen(file_);
    EXPECT_THROW(Ini().WriteString(file_, "Main", "Alarm", "0"), ProfileError);
    EXPECT_THROW(Ini().DeleteKey(file_, "Main", "Alarm"), ProfileError);
  }
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Alarm", "?"), "1");
}

TEST_P(ProfileFileContract, AWriteToAReadOnlyFileFailsAndChangesNothing) {
  if (!Target().ReadOnlyIsEnforced())
    GTEST_SKIP() << "Windows refuses to write a read-only file; Wine run as root writes it (root ignores the "
                    "missing write permission that holds the attribute)";
  Ini().WriteString(file_, "Main", "Alarm", "1");
  ASSERT_TRUE(P().files.SetAttributes(file_, FileAttr::ReadOnly));
  EXPECT_THROW(Ini().WriteString(file_, "Main", "Alarm", "0"), ProfileError);
  EXPECT_THROW(Ini().DeleteKey(file_, "Main", "Alarm"), ProfileError);
  ASSERT_TRUE(P().files.SetAttributes(file_, FileAttr::Normal));
  EXPECT_EQ(Ini().ReadString(file_, "Main", "Alarm", "?"), "1");
}

TEST_P(ProfileFileContract, AFileInAMissingFolderCannotBeWritten) {
  const std::string nowhere = Target().ScratchFolder() + "missing\\Common.ini";
  EXPECT_THROW(Ini().WriteString(nowhere, "Main", "Alarm", "1"), ProfileError);
}

// The lock two programs share: refused to other threads (as to other
// programs) while held, taken again freely by its holder, one per file
// however its path is spelt.
TEST_P(ProfileFileContract, AFilesLockShutsOutOthersButNotItsHolder) {
  using namespace std::chrono_literals;
  const auto refusedElsewhere = [&](const std::string& file) {
    bool refused = false;
    std::thread([&] {
      try {
        Ini().Lock(file, 50ms);
      } catch (const ProfileError& e) {
        refused = std::string(e.what()).find("another program is changing it") != std::string::npos;
      }
    }).join();
    return refused;
  };
  auto held = Ini().Lock(file_, 0ms);
  auto again = Ini().Lock(file_, 0ms);
  EXPECT_TRUE(refusedElsewhere(file_));
  std::string otherSpelling = AsciiLower(file_);
  otherSpelling.insert(otherSpelling.rfind('\\'), "\\.");
  EXPECT_TRUE(refusedElsewhere(otherSpelling)) << otherSpelling;
  EXPECT_FALSE(refusedElsewhere(file_ + ".other"));
  held.reset();
  EXPECT_TRUE(refusedElsewhere(file_));
  again.reset();
  EXPECT_FALSE(refusedElsewhere(file_));
}

// The lock is a file beside the file, there while the lock is held and gone
// once it is let go; where it cannot be made the lock says so instead of
// blaming another program.
TEST_P(ProfileFileContract, AFilesLockIsAFileBesideItThatGoesWhenLetGo) {
  using namespace std::chrono_literals;
  {
    auto held = Ini().Lock(file_, 0ms);
    auto again = Ini().Lock(file_, 0ms);
    again.reset();
    EXPECT_TRUE(P().files.Attributes(LockFileName(file_)).has_value());
  }
  EXPECT_FALSE(P().files.Attributes(LockFileName(file_)).has_value());
  const std::string nowhere = Target().ScratchFolder() + "missing\\Common.ini";
  try {
    Ini().Lock(nowhere, 50ms);
    ADD_FAILURE() << "locked a file in a missing folder";
  } catch (const LockBusyError& e) {
    ADD_FAILURE() << e.what();
  } catch (const ProfileError& e) {
    EXPECT_EQ(e.what(), LockFileRefusedMessage(nowhere));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ProfileFileContract, ::testing::ValuesIn(ContractTargets()), TargetName);

}  // namespace
}  // namespace tw::testing
