// NormalizeCommandPath: the documented examples and edge cases, one table.
#include "routines/CommandPath.h"

#include <gtest/gtest.h>

#include "platform/memory/MemorySystemInfo.h"

namespace tw {
namespace {

TEST(NormalizeCommandPath, TurnsCommandTextsIntoFilePaths) {
  const struct {
    std::string command;
    std::string windowsDir;
    std::string path;
  } cases[] = {
      // The examples.
      {"\\??\\C:\\WINDOWS\\system32\\winlogon.exe", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32\\WINLOGON.EXE"},
      {"\\SystemRoot\\System32\\drivers\\beep.sys", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM32\\DRIVERS\\BEEP.SYS"},
      {"%SystemRoot%\\system32\\svchost.exe -k netsvcs", "C:\\Windows", "C:\\Windows\\SYSTEM32\\SVCHOST.EXE"},
      {"\"C:\\Program Files\\App\\app.exe\" /background", "C:\\WINDOWS", "C:\\PROGRAM FILES\\APP\\APP.EXE"},
      {"C:\\Program Files\\My-App\\app.exe -min", "C:\\WINDOWS", "C:\\PROGRAM FILES\\MY-APP\\APP.EXE"},
      {"rundll32.exe C:\\WINDOWS\\System32\\x.dll,Entry", "C:\\WINDOWS", "RUNDLL32.EXE C:\\WINDOWS\\SYSTEM32\\X.DLL"},
      {"REGEDIT.EXE %1", "C:\\WINDOWS", "REGEDIT.EXE"},
      {"\"%1\" %*", "C:\\WINDOWS", "%*"},
      {"\"C:\\Program Files\\App\\app.exe\" param", "C:\\WINDOWS", "C:\\PROGRAM FILES\\APP\\APP.EXE\" PARAM"},
      {"", "C:\\WINDOWS", ""},
      // \SystemRoot is replaced before the upper-casing, %SystemRoot% after it.
      {"\\SystemRoot\\x.exe", "C:\\Windows", "C:\\WINDOWS\\X.EXE"},
      {"%systemroot%\\x.exe", "C:\\Windows", "C:\\Windows\\X.EXE"},
      {"\\systemroot\\x.exe", "C:\\Windows", "\\SYSTEMROOT\\X.EXE"},  // the marker is case-sensitive
      // Edge cases.
      {"c:\\tools\\plain.exe", "C:\\WINDOWS", "C:\\TOOLS\\PLAIN.EXE"},
      {"C:/Tools/x.exe", "C:\\WINDOWS", "C:"},  // a forward slash always starts a switch
      {"C:\\x\\run!", "C:\\WINDOWS", "C:\\X\\RUN"},
      {" C:\\x.exe", "C:\\WINDOWS", "C:\\X.EXE"},
      {"C:\\bang!dir\\x.exe", "C:\\WINDOWS", "C:\\BANG!DIR\\X.EXE"},
      {"C:\\MY-APP\\X.EXE", "C:\\WINDOWS", "C:\\MY-APP\\X.EXE"},  // a hyphen without a blank before it stays
      {"\"\" ! \t", "C:\\WINDOWS", ""},                             // only trimmable bytes
      {std::string("\0C:\\x.exe\x01", 10), "C:\\WINDOWS", "C:\\X.EXE"},
      {"%windir%\\x.exe %ProgramFiles%", "C:\\WINDOWS", "%WINDIR%\\X.EXE %PROGRAMFILES%"},  // no other variable
      {"\\SystemRoot\\a.exe \\SystemRoot\\b.dll", "C:\\W", "C:\\W\\A.EXE C:\\W\\B.DLL"},   // every occurrence
      {"%SystemRoot%\\x.exe,%1", "C:\\W", "C:\\W\\X.EXE"},
      {"\\??\\%1\\??\\C:\\y.sys", "C:\\W", "C:\\Y.SYS"},
      {"\\SystemRoot\\x.exe", "", "\\X.EXE"},  // the folder call failed: the marker goes
      {"%SystemRoot%\\x.exe", "C:\\%SystemRoot%", "C:\\%SystemRoot%\\X.EXE"},  // inserted text is not searched
      {"\xE4pp\\caf\xC3\xA9.exe", "C:\\W", "\xE4PP\\CAF\xC3\xA9.EXE"},          // bytes above 0x7F untouched
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeCommandPath(c.command, c.windowsDir), c.path) << c.command;
}

TEST(NormalizeCommandPath, UsesTheReportedWindowsFolder) {
  MemorySystemInfo system;
  system.windowsDir = "D:\\WinNT";
  EXPECT_EQ(NormalizeCommandPath("%SystemRoot%\\regedit.exe", system), "D:\\WinNT\\REGEDIT.EXE");
}

}  // namespace
TEST(ExpandEnvironmentVariables, ReplacesWhatIsSetAndKeepsTheRest) {
  MemorySystemInfo system;
  system.environment["TOOLS"] = "D:\\Tools";
  system.environment["LOOP"] = "%TOOLS%";
  const std::pair<const char*, const char*> cases[] = {
      {"%ProgramFiles%\\A\\un.exe /S", "C:\\Program Files\\A\\un.exe /S"},
      {"%windir%\\x.exe %SYSTEMROOT%", "C:\\WINDOWS\\x.exe C:\\WINDOWS"},
      {"%tools%%tools%", "D:\\ToolsD:\\Tools"},
      {"%NOSUCH%\\a", "%NOSUCH%\\a"},
      {"100%%TOOLS%", "100%D:\\Tools"},
      {"50% off %TOOLS%", "50% off D:\\Tools"},
      {"%LOOP%", "%TOOLS%"},
      {"%%", "%%"},
      {"trailing %", "trailing %"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandEnvironmentVariables(text, system), expected) << text;
}

}  // namespace tw
