#include "browser/ServerRegistration.h"

#include <gtest/gtest.h>

#include "platform/memory/MemoryPlatform.h"

namespace tw {
namespace {

constexpr char kTool[] = "\"C:\\WINDOWS\\system32\\regsvr32.exe\"";

TEST(ServerRegistration, TheToolRunsByItsFullPathWithTheNameQuoted) {
  EXPECT_EQ(UnregisterCommandLine("C:\\WINDOWS\\system32", "C:\\Program Files\\Bar\\bar.dll"),
            std::string(kTool) + " /u /s \"C:\\Program Files\\Bar\\bar.dll\"");
  EXPECT_EQ(UnregisterCommandLine("C:\\WINDOWS\\system32\\", "C:\\bar.dll"), std::string(kTool) + " /u /s \"C:\\bar.dll\"");
  // Registry text that would end the quoted name early and add its own switches.
  EXPECT_EQ(UnregisterCommandLine("C:\\WINDOWS\\system32", "C:\\a.dll\" /i \"C:\\b.dll"), "");
  EXPECT_EQ(UnregisterCommandLine("C:\\WINDOWS\\system32", "C:\\dir\\"), "");
  EXPECT_EQ(UnregisterCommandLine("", "C:\\bar.dll"), "");
}

TEST(ServerRegistration, TheToolsAnswerBecomesTheResult) {
  struct Case {
    const char* name;
    int64_t exitCode;  // 1 << 40: the tool is not set up, so it does not start
    UnregisterResult expected;
  };
  const Case cases[] = {
      {"ok", 0, UnregisterResult::Done},
      {"entry point failed", 5, UnregisterResult::Failed},
      {"hangs", kRunTimedOut, UnregisterResult::TimedOut},
      {"missing tool", int64_t{1} << 40, UnregisterResult::NotStarted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform memory;
    memory.system.systemDir = "C:\\WINDOWS\\system32";
    if (c.exitCode == kRunTimedOut)
      memory.shell.SetHangingProgram(kTool);
    else if (c.exitCode != int64_t{1} << 40)
      memory.shell.SetProgram(kTool, c.exitCode);
    Platform platform = memory.Get();
    EXPECT_EQ(UnregisterServer(platform, "C:\\x.dll", 1234), c.expected);
    ASSERT_EQ(memory.shell.runs.size(), 1u);
    EXPECT_EQ(memory.shell.runs[0].timeLimitMs, 1234u);
    EXPECT_EQ(memory.shell.runs[0].showMode, ShowMode::Hide);
    EXPECT_EQ(UnregisterFailureText("C:\\x.dll", c.expected).empty(), c.expected == UnregisterResult::Done);
  }
}

}  // namespace
}  // namespace tw
