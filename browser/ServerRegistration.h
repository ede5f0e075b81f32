#pragma once
// Unregistering a browser add-on's in-process server, shared by the add-on
// pages. The library is never loaded into this program: its code may be
// hostile or simply crash, and either would end Tidewall. The system's own
// registration tool does it in a process of its own instead, started by its
// full path from the system folder with the server's file name quoted, so
// no text from the registry is read as part of the command.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Platform.h"

namespace tw {

enum class UnregisterResult {
  Done,        // the tool reported success
  Failed,      // it ran and reported a failure (no such file, no entry point, the entry point failed)
  TimedOut,    // it had not ended within the time limit and was ended
  NotStarted,  // no system folder, a name no command can carry, or the tool did not start
};

// A list asked to refill while one of its rows is being removed: the
// registration tool is running, and the window answers messages meanwhile.
class BusyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
inline constexpr char kAddOnRemovalBusy[] =
    "the list is busy: an add-on is being unregistered. Refresh it once that has ended.";

// How long the registration tool may take before it is ended: a server
// that hangs in its unregistering code must not hang the page.
inline constexpr uint32_t kUnregisterTimeLimitMs = 30000;

// The command line that unregisters `serverPath` silently; "" when the
// system folder is unknown or the path cannot be quoted (it holds a quote).
std::string UnregisterCommandLine(const std::string& systemDir, const std::string& serverPath);

// Runs the registration tool on `serverPath` and waits for it at most
// `timeLimitMs`; its window stays hidden.
UnregisterResult UnregisterServer(Platform& platform, const std::string& serverPath,
                                  uint32_t timeLimitMs = kUnregisterTimeLimitMs);

// The message that tells the user what went wrong; "" for Done.
std::string UnregisterFailureText(const std::string& serverPath, UnregisterResult result);

// The key of a class in the machine's own classes
// (HKEY_LOCAL_MACHINE\SOFTWARE\Classes\CLSID\{...}) in the view. A
// machine-wide entry's server is read there and nowhere else:
// HKEY_CLASSES_ROOT puts the user's own classes first, even for a program
// run as administrator, so any program of the user could name the library
// an elevated Tidewall has the registration tool run.
RegPlace MachineClassKey(const std::string& classId, RegView view);

// Whether this run may have the registration tool run the server. The tool
// runs the library's code with the run's rights, so an elevated run never
// runs one that a user without administrator rights could have put there
// or changed (the file, or the folder it lies in).
bool MayRunServer(Platform& platform, const std::string& serverPath);
// The question for a server MayRunServer refuses: remove the entries alone?
std::string UntrustedServerQuestion(const std::string& serverPath);

}  // namespace tw
