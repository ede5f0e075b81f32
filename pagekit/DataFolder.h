#pragma once
// Where the program keeps what it writes and trusts: Common.ini (settings,
// ignore list, quarantine register), Quarantine\ and Bak\ (the registry
// backups). Two things must hold wherever that is: every fix the running
// user may make can be backed up and undone by that user, so the folder is
// one the user may write; and nothing an elevated run trusts can be written
// by a standard user. The rule (docs/data-folders.md):
//
// - beside the program, when the run is not elevated and standard users may
//   write the program folder (a copy in a user's own folder), or when the
//   run is elevated and only administrators may write it (an installed
//   copy run as administrator): data already there stays in use;
// - otherwise, run elevated: the folder for all users' program data,
//   ProgramData\Tidewall, made by the elevated run with rights for
//   Administrators and SYSTEM alone; one that standard users may write is
//   never used;
// - otherwise: the user's own local application data, %LOCALAPPDATA%\Tidewall.
//
// The signature archive, the help and the updater stay beside the program.
#include <stdexcept>
#include <string>

#include "platform/Platform.h"

namespace tw {

inline constexpr char kDataFolderName[] = "Tidewall";
// The immunizer's record of the protection it set, in the data folder.
inline constexpr char kImmunityRecordName[] = "Immunized.txt";

enum class DataFolderKind { ProgramFolder, PerUser, PerMachine };

struct TDataFolder {
  std::string Path;  // ends in "\"
  DataFolderKind Kind = DataFolderKind::ProgramFolder;
};

// No folder the run may trust: the message says which folder and what the
// user can do.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Chooses the folder by the rule above for the program folder `appPath`
// (ending in "\") and makes it when it is missing. A per-user folder that
// cannot be made is still chosen: what is then written there fails and is
// told, as anywhere else.
TDataFolder ChooseDataFolder(Platform& platform, const std::string& appPath);

// The line that tells the user where the data is, e.g. "Settings,
// quarantine and registry backups: C:\ProgramData\Tidewall\ (all users,
// administrators only)".
std::string DataFolderText(const TDataFolder& folder);

}  // namespace tw
