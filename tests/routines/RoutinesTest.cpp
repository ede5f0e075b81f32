// The routines whose cases need a fake: Windows versions the test machine is
// not, the Windows 95/98/Me branch of MoveFileOnRestart, the shell's answers.
#include <gtest/gtest.h>

#include "platform/memory/MemoryPlatform.h"
#include "routines/FileRoutines.h"
#include "routines/OsVersionName.h"
#include "routines/ShellRoutines.h"
#include "routines/StringList.h"

namespace tw {
namespace {

TEST(SplitString, KeepsEveryPartIncludingEmptyOnes) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(SplitString("a\\b\\", "\\"), (Parts{"a", "b", ""}));
  EXPECT_EQ(SplitString("", "\\"), Parts{""});
  EXPECT_EQ(SplitString("\\\\x", "\\"), (Parts{"", "", "x"}));
  EXPECT_EQ(SplitString("HKEY_CURRENT_USER\\Software", "\\"), (Parts{"HKEY_CURRENT_USER", "Software"}));
  EXPECT_EQ(SplitString("a::b", "::"), (Parts{"a", "b"}));
  EXPECT_EQ(SplitString("abc", ""), Parts{"abc"});
}

TEST(DetectOSVersion, NamesEveryKnownVersionAndNothingElse) {
  const auto NT = OsPlatform::WindowsNT;
  const auto W9x = OsPlatform::Windows9x;
  const struct {
    OsVersion version;
    const char* name;
  } cases[] = {
      {{NT, 3, 51, 1057, false}, "Windows NT"},
      {{NT, 4, 0, 1381, true}, "Windows NT"},
      {{NT, 5, 0, 2195, false}, "Windows 2000"},
      {{NT, 5, 1, 2600, false}, "Windows XP"},
      {{NT, 5, 2, 3790, true}, "Windows 2003 Server"},
      {{W9x, 4, 0, 950, false}, "Windows 95"},
      {{W9x, 4, 10, 2222, false}, "Windows 98"},
      {{W9x, 4, 90, 3000, false}, "Windows Me"},
      {{W9x, 4, 3, 0, false}, ""},
      {{OsPlatform::Win32s, 3, 11, 0, false}, ""},
      // Later versions, named from the true version and product type.
      {{NT, 6, 0, 6002, false}, "Windows Vista"},
      {{NT, 6, 0, 6003, true}, "Windows Server 2008"},
      {{NT, 6, 1, 7601, false}, "Windows 7"},
      {{NT, 6, 1, 7601, true}, "Windows Server 2008 R2"},
      {{NT, 6, 2, 9200, false}, "Windows 8"},
      {{NT, 6, 2, 9200, true}, "Windows Server 2012"},
      {{NT, 6, 3, 9600, false}, "Windows 8.1"},
      {{NT, 6, 3, 9600, true}, "Windows Server 2012 R2"},
      {{NT, 10, 0, 19045, false}, "Windows 10"},
      {{NT, 10, 0, 22000, false}, "Windows 11"},
      {{NT, 10, 0, 26100, false}, "Windows 11"},
      {{NT, 10, 0, 14393, true}, "Windows Server 2016"},
      {{NT, 10, 0, 17763, true}, "Windows Server 2019"},
      {{NT, 10, 0, 20348, true}, "Windows Server 2022"},
      {{NT, 10, 0, 26100, true}, "Windows Server 2025"},
      {{NT, 6, 4, 9841, false}, ""},
      {{NT, 11, 0, 30000, false}, ""},
  };
  MemorySystemInfo system;
  for (const auto& c : cases) {
    system.version = c.version;
    EXPECT_EQ(DetectOSVersion(system), c.name) << c.version.major << "." << c.version.minor << " build "
                                               << c.version.build;
  }
}

TEST(QuoteCommandArgument, QuotesWhatTheCommandLineParserWouldSplitOrUnescape) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"C:\\dir\\file.dll", "C:\\dir\\file.dll"},  // backslashes alone need nothing
      {"", "\"\""},
      {"C:\\Program Files\\x.dll", "\"C:\\Program Files\\x.dll\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},  // a final backslash must not escape the quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
      {"x\" & calc \"", "\"x\\\" & calc \\\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteCommandArgument(c.argument), c.quoted) << c.argument;
  EXPECT_EQ(BuildCommandLine("C:\\Program Files\\App\\un\"install.exe", {"/S", "C:\\My Dir\\"}),
            "\"C:\\Program Files\\App\\uninstall.exe\" /S \"C:\\My Dir\\\\\"");
}

// Windows 95, 98 and Me keep delete-at-restart requests in wininit.ini.
class MoveFileOnRestart9x : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_.system.version = {OsPlatform::Windows9x, 4, 10, 2222, false};
    memory_.files.CreateFolder("C:\\WINDOWS");
    memory_.files.PutFile("C:\\Program Files\\Bad\\bad.dll", "MZ");
    memory_.files.PutFile("C:\\Program Files\\Bad\\other.dll", "MZ");
  }
  bool Move(const std::string& file, const std::string& newName, int mode) {
    return MoveFileOnRestart(memory_.files, memory_.system, file, newName, mode);
  }
  std::vector<std::string> Wininit() { return memory_.files.ReadLines("C:\\WINDOWS\\wininit.ini"); }
  MemoryPlatform memory_;
};

TEST_F(MoveFileOnRestart9x, CreatesWininitAndPutsEachNewRequestFirst) {
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\bad.dll", "", 1));
  EXPECT_EQ(Wininit(), (std::vector<std::string>{"[rename]", "NUL=C:\\PROGRA~1\\BAD\\BAD.DLL"}));
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\other.dll", "", 1));
  EXPECT_EQ(Wininit(), (std::vector<std::string>{"[rename]", "NUL=C:\\PROGRA~1\\BAD\\OTHER.DLL",
                                                 "NUL=C:\\PROGRA~1\\BAD\\BAD.DLL"}));
}

TEST_F(MoveFileOnRestart9x, KeepsOtherSectionsAndUsesTheExistingRenameSection) {
  memory_.system.windowsDir = "C:\\WINDOWS\\";  // a reported trailing backslash is not doubled
  memory_.files.WriteLines("C:\\WINDOWS\\wininit.ini", {"[other]", "x=1", "[RENAME]", "NUL=C:\\OLD.DLL", "[tail]"});
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\bad.dll", "C:\\NEW.DLL", 2));
  EXPECT_EQ(Wininit(), (std::vector<std::string>{"[other]", "x=1", "[RENAME]", "C:\\NEW.DLL=C:\\PROGRA~1\\BAD\\BAD.DLL",
                                                 "NUL=C:\\OLD.DLL", "[tail]"}));
  // An existing new name is written in its short form.
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\bad.dll", "C:\\Program Files\\Bad\\other.dll", 2));
  EXPECT_EQ(Wininit()[3], "C:\\PROGRA~1\\BAD\\OTHER.DLL=C:\\PROGRA~1\\BAD\\BAD.DLL");
}

TEST_F(MoveFileOnRestart9x, RefusesNamesWininitCannotTakeAndWritesNothing) {
  const struct {
    const char* newName;
    const char* error;
  } cases[] = {
      {"C:\\twelvechars1.dll", "Invalid 8.3 format short filename."},
      {"C:\\name.long", "Invalid 8.3 format short filename."},
      {"C:\\ninechars", "Invalid 8.3 format filename."},
      {"D:ninechars", "Invalid 8.3 format filename."},  // the name part begins after a colon too
      {"C:\\X.DLL\r\n[rename]\r\nNUL=C:\\BOOT.INI", "Invalid 8.3 format short filename."},
      {"C:\\A=B\\X.DLL", "Invalid 8.3 format short filename."},
  };
  for (const auto& c : cases) {
    try {
      Move("C:\\Program Files\\Bad\\bad.dll", c.newName, 2);
      ADD_FAILURE() << "no error for " << c.newName;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.error) << c.newName;
    }
  }
  EXPECT_FALSE(memory_.files.FileExists("C:\\WINDOWS\\wininit.ini"));
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\bad.dll", "C:\\EIGHTCHR.DLL", 2));
  EXPECT_TRUE(Move("C:\\Program Files\\Bad\\bad.dll", "C:\\EIGHTCHR", 2));
}

TEST_F(MoveFileOnRestart9x, AnUnwritableWininitIsAnError) {
  memory_.files.WriteLines("C:\\WINDOWS\\wininit.ini", {"[rename]"});
  memory_.files.SetAttributes("C:\\WINDOWS\\wininit.ini", FileAttr::ReadOnly);
  EXPECT_THROW(Move("C:\\Program Files\\Bad\\bad.dll", "", 1), FileError);
  EXPECT_EQ(Wininit(), std::vector<std::string>{"[rename]"});
}

TEST(MoveFileOnRestart, Win32sIsNotSupportedAndModesAreChecked) {
  MemoryPlatform memory;
  memory.files.PutFile("C:\\x.dll", "MZ");
  memory.system.version = {OsPlatform::Win32s, 3, 11, 0, false};
  EXPECT_FALSE(MoveFileOnRestart(memory.files, memory.system, "C:\\x.dll", "", 1));
  EXPECT_EQ(memory.system.lastError, 50u);

  memory.system.version = {OsPlatform::WindowsNT, 10, 0, 19045, false};
  // A rename without a new name must not become a delete.
  EXPECT_FALSE(MoveFileOnRestart(memory.files, memory.system, "C:\\x.dll", "", 2));
  EXPECT_FALSE(MoveFileOnRestart(memory.files, memory.system, "C:\\x.dll", "", 3));
  auto key = memory.registry.OpenKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                     RegAccess::Read);
  EXPECT_FALSE(key->ValueExists("PendingFileRenameOperations"));
}

TEST(ShellFileOperation, AnsweringNoKeepsTheFileAndUnknownOperationsDoNothing) {
  MemoryPlatform memory;
  memory.files.PutFile("C:\\x.txt", "x");
  memory.files.SetRecycleAnswer(false);
  EXPECT_NE(ShellFileOperation(memory.files, "C:\\x.txt", "", 4), 0);
  EXPECT_FALSE(DeleteToRecycleBin(memory.files, "C:\\x.txt"));
  EXPECT_TRUE(memory.files.FileExists("C:\\x.txt"));
  EXPECT_EQ(ShellFileOperation(memory.files, "C:\\x.txt", "C:\\y.txt", 5), 87);
  EXPECT_EQ(ShellFileOperation(memory.files, "C:\\x.txt", "C:\\y.txt", -1), 87);
  EXPECT_TRUE(memory.files.FileExists("C:\\x.txt"));
  EXPECT_FALSE(memory.files.FileExists("C:\\y.txt"));
  memory.files.SetRecycleAnswer(true);
  EXPECT_TRUE(DeleteToRecycleBin(memory.files, "C:\\x.txt"));
  EXPECT_EQ(memory.files.RecycleBin(), std::vector<std::string>{"C:\\x.txt"});
}

// A read-only file is written and stays read-only; one whose write fails
// keeps its bytes and its attributes.
TEST(WriteBytesKeepingAttributes, WritesAReadOnlyFileAndKeepsItsAttributesEitherWay) {
  MemoryPlatform memory;
  const std::string file = "C:\\Data\\guarded.txt";
  ASSERT_TRUE(memory.files.PutFile(file, "old"));
  const uint32_t attributes = FileAttr::ReadOnly | FileAttr::Hidden | FileAttr::Archive;
  memory.files.SetAttributes(file, attributes);
  WriteBytesKeepingAttributes(memory.files, file, "new");
  EXPECT_EQ(memory.files.FileBytes(file), "new");
  EXPECT_EQ(memory.files.Attributes(file), attributes);

  memory.files.HoldOpen(file);
  EXPECT_THROW(WriteBytesKeepingAttributes(memory.files, file, "newer"), FileError);
  EXPECT_EQ(memory.files.FileBytes(file), "new");
  EXPECT_EQ(memory.files.Attributes(file), attributes);
}

}  // namespace
}  // namespace tw
