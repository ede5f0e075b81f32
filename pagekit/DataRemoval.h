#pragma once
// Taking Tidewall's data off a machine (TidewallCmd data remove, which the
// uninstall runs when asked to): the files the program itself makes in a
// data folder go, and nothing else. Anything else a user put there stays,
// and a junction or link met on the way is never followed: it may lead
// into the Windows folder or someone's documents.
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace tw {

class TAppContext;

// What the program makes in a data folder: Common.ini, Immunized.txt, Bak\,
// Quarantine\, Reports\.
const std::vector<std::string>& DataFolderEntries();

struct TDataRemoval {
  std::vector<std::string> Removed;  // the entries that went, full paths
  std::vector<std::string> Kept;     // why something of ours stayed, one line each
};

// Deletes DataFolderEntries() in the folder (ending in "\") and everything
// inside those of them that are folders, but from Reports\ only the
// scheduled scans' reports (its other files are someone's own); then the
// folder itself when it is left empty and `removeFolderWhenEmpty` (a data folder of its own, not the
// program folder). A junction or link, the folder itself, an entry or
// anything further down, is left as it is and told; so is what the system
// refuses to delete.
TDataRemoval RemoveDataFolder(FileSystem& files, const std::string& folder, bool removeFolderWhenEmpty);

// The data folders this run can reach, each once, this run's first: with
// `all`, also the program folder, the folder for all users (ProgramData's)
// and this user's (local application data), those of them that exist. A
// folder for all users that standard users may write is none of them: why
// is added to `passedOver`.
std::vector<std::string> ReachableDataFolders(TAppContext& context, bool all, std::vector<std::string>& passedOver);

}  // namespace tw
