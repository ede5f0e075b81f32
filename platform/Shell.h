#pragma once
// The shell and process start-up: opening files and addresses, the properties
// sheet, special folders, shortcut files, version resources, running a
// program and waiting for it, and the folder picker.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// CSIDL numbers of the special folders the program asks for.
namespace Csidl {
inline constexpr int Programs = 2;
inline constexpr int Startup = 7;
inline constexpr int Recent = 8;
inline constexpr int StartMenu = 11;
inline constexpr int DesktopFolder = 16;
inline constexpr int CommonStartMenu = 22;
inline constexpr int CommonStartup = 24;
inline constexpr int CommonDesktopFolder = 25;
inline constexpr int AppData = 26;
inline constexpr int LocalAppData = 28;
inline constexpr int InternetCache = 32;
inline constexpr int Cookies = 33;
inline constexpr int History = 34;
inline constexpr int CommonAppData = 35;
inline constexpr int Windows = 36;
inline constexpr int System = 37;
inline constexpr int ProgramFiles = 38;
inline constexpr int Profile = 40;
}  // namespace Csidl

// Show modes of a started program (the SW_* values).
namespace ShowMode {
inline constexpr int Hide = 0;
inline constexpr int Normal = 1;
inline constexpr int Minimized = 2;
inline constexpr int Maximized = 3;
}  // namespace ShowMode

// The answers of RunAndWait and RunAndWaitFor that are no exit code (exit
// codes are never negative): the program could not be started; it had not
// ended within the time limit; it asks to run as administrator and the user
// said No when Windows asked for consent; it ended, but a program it had
// started (a copy of itself it handed over to) still ran when the wait gave
// up, so the wait ended early.
inline constexpr int64_t kRunNotStarted = -1;
inline constexpr int64_t kRunTimedOut = -2;
inline constexpr int64_t kRunCancelled = -3;
inline constexpr int64_t kRunHandedOver = -4;

// How long RunAndWait, which has no time limit of its own, waits for the
// programs a program left running as it ended: one of them may be a browser
// it opened, which would hold the wait for as long as the user reads.
inline constexpr uint32_t kHandOverLimitMs = 120000;

// A command line cut into the program and what follows it, the way Windows
// reads it: a quoted program ends at its closing quote, an unquoted one at
// the first blank. Starting a program through the shell (which is how a
// program that asks for elevation is started) needs the two apart.
struct ProgramCommand {
  std::string program;
  std::string arguments;
};
ProgramCommand SplitProgramCommand(std::string_view commandLine);

// What a shortcut (.lnk) file points at, as far as it could be read: each
// step of reading runs only when the ones before it succeeded, and `result`
// is the status of the last step that ran (0 when all succeeded, a negative
// HRESULT otherwise).
struct ShortcutInfo {
  std::string target;
  std::string arguments;
  int32_t result = 0;
};

// A file's version resource, loaded once and queried by sub-block, as
// VerQueryValue does ("\", "\VarFileInfo\Translation",
// "\StringFileInfo\040904B0\CompanyName").
class VersionResource {
 public:
  virtual ~VersionResource() = default;
  // A string value without its final NUL; nothing when the block lacks it.
  virtual std::optional<std::string> QueryString(const std::string& subBlock) = 0;
  // A binary value's bytes; nothing when the block lacks it.
  virtual std::optional<std::string> QueryBinary(const std::string& subBlock) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // ShellExecute "open" of a file, folder or address; the result is the
  // shell's (> 32 on success).
  virtual intptr_t Open(const std::string& target) = 0;
  // ShellExecute "open" of a program with its command-line parameters (the
  // help viewer at a topic); the result is the shell's (> 32 on success).
  virtual intptr_t OpenProgram(const std::string& program, const std::string& parameters) = 0;
  // An Explorer window on the folder, with `selectedFile` (a file in it, or
  // "") selected; Explorer is the one in the Windows folder. Explorer opens
  // whatever it is given, and runs a program, so only an existing folder is
  // handed to it: false for anything else, or when it did not start.
  virtual bool ExploreFolder(const std::string& folder, const std::string& selectedFile) = 0;
  // The shell's properties sheet of the file; false when it could not be opened.
  virtual bool ShowProperties(const std::string& path) = 0;
  // The folder's path; "" when the system has none.
  virtual std::string SpecialFolder(int csidl) = 0;
  // Reads a shortcut file: its target as stored, never resolved (no search
  // for a missing target), and the file is left as it was.
  virtual ShortcutInfo ReadShortcut(const std::string& linkFile) = 0;
  // Replaces the arguments of an existing shortcut file and saves it in its
  // place; everything else it holds stays as stored (nothing is resolved).
  // 0 when saved, else the negative HRESULT of the step that failed (no
  // shortcut there, or the file may not be written).
  virtual int32_t WriteShortcutArguments(const std::string& linkFile, const std::string& arguments) = 0;
  // The file's version resource; nullptr when it has none or cannot be read.
  virtual std::unique_ptr<VersionResource> LoadVersionResource(const std::string& path) = 0;
  // Starts the command line in a new console with the show mode and waits for
  // the program to end; its exit code, or kRunNotStarted. A program that
  // asks to run as administrator is started through the shell, so that
  // Windows asks the user for consent; kRunCancelled when the user refuses.
  // The whole command line is passed on, whatever its length. While it
  // waits, the calling thread's messages are served (its windows stay
  // responsive), so a caller guards its own handlers against re-entry; a
  // WM_QUIT that comes meanwhile is held and posted again once the wait is
  // over. A program that ends leaving programs it started running (an
  // uninstaller that starts a copy of itself and ends at once) is waited
  // for until they have ended too, at most kHandOverLimitMs; when some still
  // run then, the answer is kRunHandedOver and they go on.
  virtual int64_t RunAndWait(const std::string& commandLine, int showMode) = 0;
  // As RunAndWait, but waits at most `timeLimitMs` milliseconds: a program
  // still running then is ended (it may hang in code the caller cannot
  // trust) and the answer is kRunTimedOut. The programs it handed over to
  // are waited for within the same limit (kRunHandedOver), never ended.
  virtual int64_t RunAndWaitFor(const std::string& commandLine, int showMode, uint32_t timeLimitMs) = 0;
  // Starts `program` with `arguments` as administrator through the shell's
  // "runas" verb (Windows asks the user for consent) and does not wait: 0
  // once it runs, kRunCancelled when the user said No, kRunNotStarted when
  // it could not be started.
  virtual int64_t StartAsAdministrator(const std::string& program, const std::string& arguments) = 0;
  // Starts `program` with `arguments` through the shell's "open" verb, with
  // the caller's rights, and does not wait: 0 once it runs, kRunNotStarted
  // when it could not be started.
  virtual int64_t Start(const std::string& program, const std::string& arguments) = 0;
  // The standard folder picker; "" when cancelled.
  virtual std::string BrowseForFolder(const std::string& caption) = 0;
};

}  // namespace tw
