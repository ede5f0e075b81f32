#pragma once
// Running as an administrator. Tidewall starts with the rights of whoever
// started it, usually a standard user, who may read everything it lists but
// may not change machine-wide keys, services or system folders. Here: which
// actions of the pages write there (the views mark them with the shield
// while the run is not elevated), the start arguments a restart passes on,
// and the run's elevation: the question asked of the system once, the
// restart as administrator, and the message that tells a refusal for lack
// of rights (offering that restart where there is a window to restart).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/Prompter.h"
#include "platform/Platform.h"

namespace tw {

// An action that changes what only an administrator may change. `caption`
// is the tool button's, menu item's or push button's caption, compared
// without its '&' marks and a closing "...".
struct TAdministratorAction {
  int page;
  const char* caption;
  const char* writes;  // where it writes, for whoever reads the table
};
std::span<const TAdministratorAction> AdministratorActions();
// Whether the page's control of that caption starts an administrator's action.
bool NeedsAdministrator(int page, std::string_view caption);

// The program's command line: `/page N` starts on page N (an index of the
// page table) once the start is finished; `/handover` is the restart's
// mark: an instance still running is waited for, as it is ending.
struct TStartArguments {
  std::optional<int> page;
  bool handOver = false;
};
TStartArguments ParseStartArguments(std::string_view commandLine);
// What a restart on `page` passes.
std::string RestartArguments(int page);

inline constexpr char kRestartAsAdministratorCaption[] = "Restart as administrator";
inline constexpr char kRestartQuestion[] = "Restart Tidewall as administrator?";
inline constexpr char kRestartRefusedText[] =
    "Tidewall was not restarted: Windows did not get an administrator's consent. It goes on as before, without "
    "administrator rights.";
inline constexpr char kRestartFailedText[] = "Tidewall could not be restarted as administrator.";
inline constexpr char kConsoleElevationHint[] = "Run TidewallCmd from a command prompt started as administrator.";
// A file only an administrator may change: the removal stops before it begins.
std::string NeedsAdministratorText(const std::string& what, const std::string& path);

class TElevation {
 public:
  TElevation(Platform& platform, Prompter& prompter) : platform_(platform), prompter_(prompter) {}

  // Asked of the system the first time and kept for the run.
  bool Elevated();
  // The window sets these; without them (the console program) no restart is
  // offered. `endForRestart` ends this instance once the elevated one runs;
  // `currentPage` is the page it is to start on.
  std::function<void()> EndForRestart;
  std::function<int()> CurrentPage;
  bool CanRestart() { return EndForRestart && !Elevated(); }

  // "Restart as administrator": starts the program elevated on `page`
  // through the shell (Windows asks for consent), then ends this instance.
  // A refused consent or a failed start leaves it as it was, and says so.
  bool RestartAsAdministrator(int page);

  // Tells a change refused for lack of rights. In the window the restart is
  // offered (the message ends in kRestartQuestion, and Yes restarts on the
  // page on screen); in the console the text says how to run elevated.
  // Every refusal is counted.
  void TellRefused(const std::string& text, const std::string& caption);
  int Refusals() const { return refusals_; }

 private:
  Platform& platform_;
  Prompter& prompter_;
  std::optional<bool> elevated_;
  int refusals_ = 0;
  bool restarting_ = false;  // the elevated instance was started
};

}  // namespace tw
