#include "pagekit/DataFolder.h"

#include "pagekit/Options.h"
#include "pagekit/Quarantine.h"
#include "routines/Backups.h"

namespace tw {
namespace {

// What an elevated run reads from the folder, besides the folder itself: an
// administrator may have opened one of them to users on its own. (The files
// the program makes inside take their folder's rights.)
constexpr const char* kTrustedEntries[] = {kSettingsFileName, kBackupFolderName, kQuarantineFolderName};

// No standard user may write the folder or what the run reads from it.
bool ClosedToStandardUsers(FileSystem& files, const std::string& folder) {
  if (files.WritableByStandardUsers(folder)) return false;
  for (const char* entry : kTrustedEntries) {
    const std::string path = folder + (folder.back() == '\\' ? "" : "\\") + entry;
    if (files.Attributes(path) && files.WritableByStandardUsers(path)) return false;
  }
  return true;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string Below(const std::string& knownFolder) {
  std::string folder = WithoutTrailingSlash(knownFolder);
  if (folder.back() != '\\') folder += '\\';
  return folder + kDataFolderName;
}

TDataFolder PerMachineFolder(Platform& platform) {
  const std::string known = platform.shell.SpecialFolder(Csidl::CommonAppData);
  if (known.empty())
    throw DataFolderError(
        "Tidewall runs as administrator, and Windows names no folder for all users' program data, where it keeps "
        "its settings, quarantine and registry backups when run so. Start it without administrator rights.");
  const std::string folder = Below(known);
  if (!platform.files.FolderExists(folder) && !platform.files.CreateAdminOnlyFolder(folder))
    throw DataFolderError("Cannot make the folder \"" + folder +
                          "\" for Tidewall's settings, quarantine and registry backups, with rights for "
                          "administrators alone.");
  // Someone without administrator rights made it first, or opened it since:
  // whatever lies there may be theirs.
  if (!ClosedToStandardUsers(platform.files, folder))
    throw DataFolderError("Tidewall runs as administrator and keeps its settings, quarantine and registry backups in \"" +
                          folder +
                          "\", but users without administrator rights may change that folder, so nothing in it can "
                          "be trusted. Move the folder away, or give only Administrators and SYSTEM rights to it, "
                          "then start Tidewall again.");
  return {folder + "\\", DataFolderKind::PerMachine};
}

}  // namespace

TDataFolder ChooseDataFolder(Platform& platform, const std::string& appPath) {
  const bool elevated = platform.system.Elevated();
  const std::string programFolder = WithoutTrailingSlash(appPath);
  const bool open = elevated ? !ClosedToStandardUsers(platform.files, programFolder)
                             : platform.files.WritableByStandardUsers(programFolder);
  // Not elevated in a folder the user may write: a copy of the user's own.
  // Elevated where only administrators write: nobody else could have put
  // anything there.
  if (elevated != open) return {appPath, DataFolderKind::ProgramFolder};
  if (elevated) return PerMachineFolder(platform);
  const std::string known = platform.shell.SpecialFolder(Csidl::LocalAppData);
  // Without a profile folder (a system account's run) the program folder is
  // all there is; what it refuses is told as any refused write.
  if (known.empty()) return {appPath, DataFolderKind::ProgramFolder};
  const std::string folder = Below(known);
  if (!platform.files.FolderExists(folder)) platform.files.CreateFolder(folder);
  return {folder + "\\", DataFolderKind::PerUser};
}

std::string DataFolderText(const TDataFolder& folder) {
  std::string text = "Settings, quarantine and registry backups: ";
  text += folder.Path;
  switch (folder.Kind) {
    case DataFolderKind::ProgramFolder: text += " (the program folder)"; break;
    case DataFolderKind::PerUser: text += " (this user's)"; break;
    case DataFolderKind::PerMachine: text += " (all users', administrators only)"; break;
  }
  return text;
}

}  // namespace tw
