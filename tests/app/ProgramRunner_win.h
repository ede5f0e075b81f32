#pragma once
// Starts a copy of Tidewall.exe in a folder of its own and looks at its windows.
#include <windows.h>

#include <string>
#include <vector>

namespace tw::testing {

// Folder of the running test program, ending in a backslash.
std::string TestProgramFolder();

// A private folder holding a copy of one of the programs (Tidewall.exe by
// default) and optionally Ref.dbd.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withArchive = true, std::string exeName = "Tidewall.exe");
  ~ProgramFolder();
  const std::string& Path() const { return path_; }
  std::string Exe() const { return path_ + exeName_; }
  // Writes a file of the folder with exactly these bytes.
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
  std::string exeName_;
};

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& exe, const std::string& arguments = {});
  ~RunningProgram();  // ends the program if it still runs
  bool Started() const { return process_.hProcess != nullptr; }
  // Waits for the process to end; false on time-out.
  bool WaitForExit(DWORD milliseconds, DWORD* exitCode = nullptr);
  // The first visible top-level window of the process with this class, waiting up to the time given.
  HWND WaitForWindow(const char* className, DWORD milliseconds);
  std::vector<HWND> TopLevelWindows() const;

 private:
  PROCESS_INFORMATION process_{};
};

std::string WindowText(HWND window);
// The texts of a window's children, in their order.
std::vector<std::string> ChildTexts(HWND window);

}  // namespace tw::testing
