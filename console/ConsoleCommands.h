#pragma once
// TidewallCmd's commands over the shared context, portable: the scan runs the
// scan page's driver and stages, removal the results page's logic, restore
// and delete the Quarantine Manager's, with the console prompter answering
// for the user. Only `list` needs the pages themselves, which the program
// reaches through the page table (a TPageLister).
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/DateTimeText.h"
#include "common/HandOver.h"
#include "console/ConsolePrompter.h"
#include "pagekit/AppContext.h"
#include "pagekit/PageText.h"

namespace tw {

inline constexpr int kExitClean = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitError = 2;

// The pages that have a list of their own, by their list name.
class TPageLister {
 public:
  virtual ~TPageLister() = default;
  virtual std::vector<std::string> ListNames() const = 0;
  // The page's rows, filled from the system first; nothing when no page has
  // that list name.
  virtual std::optional<TPageText> ListPage(const std::string& name) = 0;
};

struct TConsole {
  TAppContext& context;  // made with `prompter` as its prompter
  TConsolePrompter& prompter;
  // Served by this thread while the file scanner's worker runs.
  THandOver& handOver;
  TPageLister& pages;
  std::ostream& out;
  std::ostream& err;
  // Shows the one-line progress counter; "" clears it. Empty when standard
  // error is no terminal: then nothing is shown.
  std::function<void(const std::string&)> progress;
  // A path as the system completes it against the current folder.
  std::function<std::string(const std::string&)> fullPath = [](const std::string& path) { return path; };
  DateTimeSource now = LocalDateTimeText;
  // Where a schedule's calendar trigger starts: today.
  LocalTimeSource today = LocalTimeNow;
  // The start-up step that reads Ref.dbd (tests hand in their own tables).
  std::function<void(TAppContext&)> loadSignatures = [](TAppContext& loaded) { loaded.LoadSignatures(); };
};

// Runs the command line (the arguments after the program name); returns the
// exit status: kExitClean, kExitFindings or kExitError.
int RunTidewallCmd(const std::vector<std::string>& args, TConsole& console);

}  // namespace tw
