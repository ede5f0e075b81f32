#pragma once
// "Open Directory", on every page that offers it: the folder of the file a
// row names, shown by Explorer with that file selected. A row's text comes
// from outside (a run value, an uninstall command, a file association, a
// server's path): handed to the shell as it is, a command with arguments
// would be run. Only a folder that exists is ever handed over.
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace tw {

// Shows in Explorer the folder of what `command` names, with that file
// selected. `command` is a command line (quoted or not, with arguments and
// environment variables; a bare program name is looked for in the system
// folder and the Windows folder, never the current one), a file's path or a
// folder's. Shown is the existing file it names, in its folder; else the
// existing folder it names; else the existing folder that the file it
// names would be in. False when none exists or Explorer did not start.
bool OpenDirectoryOf(Platform& platform, std::string_view command);

// The program file `command` names, read as OpenDirectoryOf reads it: the
// existing file it names; else, for a file that is gone, the likeliest path
// whose folder exists, else the likeliest full path; "" when it names none
// (a bare name found nowhere).
std::string ProgramFileOf(Platform& platform, std::string_view command);

}  // namespace tw
