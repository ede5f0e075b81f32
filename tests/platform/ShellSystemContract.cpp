// The shell and system-info contracts: what the routines above them rely on.
#include "common/Text.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {
namespace {

using ShellContract = ContractTest;
using SystemInfoContract = ContractTest;

TEST_P(ShellContract, RunAndWaitGivesTheExitCodeOrMinusOne) {
  EXPECT_EQ(P().shell.RunAndWait(Target().ExitingProgram(7), ShowMode::Hide), 7);
  EXPECT_EQ(P().shell.RunAndWait(Target().ExitingProgram(3000000000u), ShowMode::Hide), 3000000000);
  EXPECT_EQ(P().shell.RunAndWait("\"C:\\no such folder\\no such program.exe\"", ShowMode::Hide), -1);
}

// Start hands a program and its arguments to the shell without waiting: a
// program that is not there is not started.
TEST_P(ShellContract, StartRefusesAMissingProgram) {
  EXPECT_EQ(P().shell.Start("C:\\no such folder\\no such program.exe", "chrome://settings/"), kRunNotStarted);
}

// The program a command line names, as Windows reads it: how a program that
// needs an administrator is handed to the shell.
TEST(SplitProgramCommand, CutsWhereWindowsReadsTheProgramsEnd) {
  struct Case {
    const char* line;
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\A\\un.exe\" /S /x", "C:\\Program Files\\A\\un.exe", "/S /x"},
      {"MsiExec.exe /X{B}", "MsiExec.exe", "/X{B}"},
      {"  C:\\a\\un.exe", "C:\\a\\un.exe", ""},
      {"\"C:\\a b\\un.exe\"", "C:\\a b\\un.exe", ""},
      {"\"C:\\unclosed quote /S", "C:\\unclosed quote /S", ""},
      {"\"\" /S", "", "/S"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const ProgramCommand command = SplitProgramCommand(c.line);
    EXPECT_EQ(command.program, c.program) << c.line;
    EXPECT_EQ(command.arguments, c.arguments) << c.line;
  }
}

TEST_P(ShellContract, RunAndWaitForEndsAProgramThatOutlivesItsTimeLimit) {
  EXPECT_EQ(P().shell.RunAndWaitFor(Target().ExitingProgram(7), ShowMode::Hide, 30000), 7);
  EXPECT_EQ(P().shell.RunAndWaitFor("\"C:\\no such folder\\no such program.exe\"", ShowMode::Hide, 30000), -1);
  EXPECT_EQ(P().shell.RunAndWaitFor(Target().LingeringProgram(), ShowMode::Hide, 300), kRunTimedOut);
}

TEST_P(ShellContract, FilesWithoutShortcutOrVersionDataSayIt) {
  const std::string file = Target().ScratchFolder() + "plain.txt";
  P().files.WriteLines(file, {"not a shortcut"});
  const ShortcutInfo link = P().shell.ReadShortcut(file);
  EXPECT_LT(link.result, 0);
  EXPECT_EQ(link.target, "");
  EXPECT_LT(P().shell.ReadShortcut(file + ".missing").result, 0);
  EXPECT_EQ(P().shell.LoadVersionResource(file), nullptr);
  EXPECT_EQ(P().shell.LoadVersionResource(file + ".missing"), nullptr);
}

TEST_P(ShellContract, ShortcutsGiveTheirTargetAndArguments) {
  const std::string dir = Target().ScratchFolder();
  const std::string target = dir + "App Folder\\app.exe";
  P().files.CreateFolder(dir + "App Folder");
  P().files.WriteLines(target, {"MZ"});
  // Arguments longer than a path, as some programs' start-up lines are.
  const std::string arguments = "/tray --profile \"C:\\My Profile\" " + std::string(300, 'a');
  Target().MakeShortcut(dir + "App.lnk", target, arguments);
  const ShortcutInfo link = P().shell.ReadShortcut(dir + "App.lnk");
  EXPECT_EQ(link.result, 0);
  EXPECT_EQ(link.target, target);
  EXPECT_EQ(link.arguments, arguments);
}

// Explorer runs a program it is given: only an existing folder goes to it,
// and only an existing file is selected.
TEST_P(ShellContract, ExplorerIsGivenNothingButAnExistingFolder) {
  const std::string dir = Target().ScratchFolder();
  const std::string folder = dir + "Shown";
  const std::string file = folder + "\\app.exe";
  P().files.CreateFolder(folder);
  P().files.WriteLines(file, {"MZ"});
  const struct {
    std::string folder, file;
  } refused[] = {
      {file, ""},
      {file, file},
      {folder + "\\missing", ""},
      {folder, folder + "\\missing.exe"},
      {folder, folder},
      {"\"" + folder + "\"", ""},
      {"", ""},
  };
  for (const auto& c : refused) EXPECT_FALSE(P().shell.ExploreFolder(c.folder, c.file)) << c.folder << " | " << c.file;
}

TEST_P(ShellContract, ShortcutArgumentsAreRewrittenInPlaceAndNothingElse) {
  const std::string dir = Target().ScratchFolder();
  const std::string target = dir + "Browser\\browser.exe";
  P().files.CreateFolder(dir + "Browser");
  P().files.WriteLines(target, {"MZ"});
  Target().MakeShortcut(dir + "Browser.lnk", target, "--load-extension=C:\\x http://ads.example/");
  EXPECT_EQ(P().shell.WriteShortcutArguments(dir + "Browser.lnk", ""), 0);
  ShortcutInfo link = P().shell.ReadShortcut(dir + "Browser.lnk");
  EXPECT_EQ(link.result, 0);
  EXPECT_EQ(link.target, target);
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(P().shell.WriteShortcutArguments(dir + "Browser.lnk", "--new-window"), 0);
  EXPECT_EQ(P().shell.ReadShortcut(dir + "Browser.lnk").arguments, "--new-window");

  // No shortcut there: refused, and a plain file stays as it was.
  P().files.WriteLines(dir + "plain.lnk", {"not a shortcut"});
  EXPECT_LT(P().shell.WriteShortcutArguments(dir + "plain.lnk", ""), 0);
  EXPECT_EQ(P().files.ReadLines(dir + "plain.lnk"), std::vector<std::string>{"not a shortcut"});
  EXPECT_LT(P().shell.WriteShortcutArguments(dir + "missing.lnk", ""), 0);
  EXPECT_FALSE(P().files.FileExists(dir + "missing.lnk"));
}

TEST_P(ShellContract, TheStartupFolderIsKnown) {
  const std::string startup = P().shell.SpecialFolder(Csidl::Startup);
  ASSERT_GT(startup.size(), 3u);
  EXPECT_NE(startup.back(), '\\');
  EXPECT_EQ(startup.substr(1, 2), ":\\");
}

TEST_P(SystemInfoContract, FoldersVersionAndProgramPath) {
  SystemInfo& system = P().system;
  const std::string windows = system.WindowsDir();
  ASSERT_FALSE(windows.empty());
  EXPECT_NE(windows.back(), '\\');
  EXPECT_TRUE(P().files.FolderExists(windows));
  EXPECT_EQ(system.SystemDir().substr(0, windows.size() + 1), windows + "\\");
  EXPECT_TRUE(P().files.FolderExists(system.SystemDir()));
  EXPECT_TRUE(P().files.FileExists(system.ExePath()));
  const OsVersion version = system.Version();
  EXPECT_EQ(version.platform, OsPlatform::WindowsNT);
  EXPECT_GE(version.major, 5u);
  system.SetLastError(50);
  EXPECT_EQ(system.LastError(), 50u);
}

TEST_P(SystemInfoContract, TheEnvironmentNamesTheWindowsFolderAndNothingForAnUnsetName) {
  SystemInfo& system = P().system;
  const std::optional<std::string> root = system.EnvironmentVariable("systemroot");
  ASSERT_TRUE(root);
  EXPECT_EQ(AsciiUpper(*root), AsciiUpper(system.WindowsDir()));
  EXPECT_EQ(system.EnvironmentVariable("TIDEWALL_NO_SUCH_VARIABLE"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Targets, ShellContract, ::testing::ValuesIn(ContractTargets()), TargetName);
INSTANTIATE_TEST_SUITE_P(Targets, SystemInfoContract, ::testing::ValuesIn(ContractTargets()), TargetName);

}  // namespace
}  // namespace tw::testing
