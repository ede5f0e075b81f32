#pragma once
// The registry points Windows starts a program from by itself, and their
// reading, shared by the Startup page (which lists and changes them) and the
// scan (which checks the files they name): the run keys and their policy
// keys, a debugger or an exit monitor set for a program (read per program),
// Active Setup's per-user commands, Winlogon's notification packages, the
// DLLs loaded into every program (AppInit_DLLs while LoadAppInit_DLLs is 1,
// AppCertDlls) and the logon values Shell, Userinit and Taskman.
//
// The machine-wide keys are read in both registry views where 64-bit Windows
// keeps them apart: 32-bit programs register there too. Keys are opened for
// reading only: a standard user still sees the machine-wide keys, and a read
// never creates a key that is missing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace tw {

// One registry location. Take::PerProgram reads the value named `Value` in
// each subkey (named after a program); Take::AppInit reads AppInit_DLLs
// while LoadAppInit_DLLs is 1; Take::Logon the values Shell, Userinit and
// Taskman, which the other takes of that key pass over.
struct TStartupLocation {
  enum class Take { Strings, LoadValue, AnyText, DrivePaths, PerProgram, AppInit, Logon };
  RegRoot Root;
  const char* Path;  // below the root, without separators at the ends
  Take Values;
  bool TrailingSeparator;  // the location text ends in "\"
  const char* Value = nullptr;  // Take::PerProgram: the value read in each subkey
};
const std::vector<TStartupLocation>& StartupLocations();
// The location text a row shows for a key: the full path, with "\" after it
// for the locations that show one.
std::string StartupLocationText(const TStartupLocation& location);

// Windows' own value of a logon value ("Shell", "Userinit") for the Windows
// folder `windowsDir`, "" for one Windows does not set (Taskman); and
// whether `data` is it (letter case, blanks at the ends and Userinit's
// final comma aside; Shell also as the full path of Explorer).
std::string WindowsLogonValue(std::string_view name, const std::string& windowsDir);
bool IsWindowsLogonValue(std::string_view name, const std::string& data, const std::string& windowsDir);

// The file name a command starts, lower-cased, as the signature tables are
// looked up by it.
std::string StartupCommandFileName(const std::string& command, const std::string& windowsDir);

struct TStartupPoint;
// The commands a point's value holds: AppInit_DLLs a list of DLLs kept
// apart by blanks or commas, Userinit a list of programs kept apart by
// commas, every other value one command.
std::vector<std::string> StartupPointCommands(const TStartupPoint& point);

// One value found at a location: what it starts and where it lives.
struct TStartupPoint {
  const TStartupLocation* Location = nullptr;
  RegPlace Key;            // the key holding the value, in the view it was read in
  std::string ValueName;   // its name in that key
  std::string ItemName;    // what the entry is called: the value's name, "Load", or the program of its key
  std::string LocationText;  // with the view's suffix
  std::string Data;        // the text up to its first NUL; a value too large to read says so
  RegType Type = RegType::String;
  bool TooLarge = false;
  // Winlogon's Shell or Userinit. WindowsDefault: it holds Windows' own
  // value. Default: the value removal writes back (the machine's key), ""
  // where deleting it lets the machine's value apply again (the user's).
  bool LogonValue = false;
  bool WindowsDefault = false;
  std::string Default;
};

// Every location's values in its order, each view after the build's own. A
// value the registry will not hand over, or that is no entry (not text,
// empty where empty starts nothing, a drive path that is none), is passed
// over alone.
std::vector<TStartupPoint> ReadStartupPoints(Registry& registry, SystemInfo& system);

}  // namespace tw
