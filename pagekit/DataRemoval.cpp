#include "pagekit/DataRemoval.h"

#include "common/Text.h"
#include "pagekit/AppContext.h"
#include "pagekit/DataFolder.h"
#include "pagekit/Options.h"
#include "pagekit/Quarantine.h"
#include "pagekit/ScanSchedules.h"
#include "routines/Backups.h"

namespace tw {
namespace {

// Bak\ and Quarantine\ hold a level or two; a tree deeper than this was not
// made by the program.
constexpr int kMaxDepth = 16;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool IsLink(uint32_t attributes) { return (attributes & FileAttr::ReparsePoint) != 0; }

// A name ScheduleReportName gives: "scan-" ... ".txt".
bool IsReportName(const std::string& name) {
  constexpr std::string_view prefix = "scan-", suffix = ".txt";
  return name.size() > prefix.size() + suffix.size() && AsciiEqualsNoCase(name.substr(0, prefix.size()), prefix) &&
         AsciiEqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

class Remover {
 public:
  Remover(FileSystem& files, TDataRemoval& result) : files_(files), result_(result) {}

  // Each true when the entry is gone.
  // Reports\ is a common name for a folder of one's own, and a copy kept
  // beside the user's files has its data folder there: only the scheduled
  // scans' reports go from it, and the folder when nothing else is left.
  bool RemoveReports(const std::string& path) {
    const auto attributes = files_.Attributes(path);
    if (!attributes) return true;
    if (IsLink(*attributes)) return Keep(path + " is a junction or link: it is left as it is, and nothing it leads to.");
    if (!(*attributes & FileAttr::Directory)) return false;
    bool empty = true;
    std::vector<std::string> removed;
    for (const FileEntry& entry : files_.FindFiles(path + "\\*")) {
      if (entry.name == "." || entry.name == "..") continue;
      const std::string inner = path + "\\" + entry.name;
      if (IsLink(entry.attributes))
        empty = Keep(inner + " is a junction or link: it is left as it is, and nothing it leads to.");
      else if (!(entry.attributes & FileAttr::Directory) && IsReportName(entry.name) && RemoveFile(inner))
        removed.push_back(inner);
      else
        empty = false;
    }
    if (empty && files_.RemoveFolder(path)) return true;
    // The folder stays: the reports that went are told one by one.
    for (std::string& inner : removed) result_.Removed.push_back(std::move(inner));
    if (!empty) return false;
    return Keep("The folder " + Quoted(path) + " could not be deleted.");
  }

  // Anything else of ours goes whole.
  bool Remove(const std::string& path, int depth) {
    const auto attributes = files_.Attributes(path);
    if (!attributes) return true;
    if (IsLink(*attributes)) return Keep(path + " is a junction or link: it is left as it is, and nothing it leads to.");
    if (!(*attributes & FileAttr::Directory)) return RemoveFile(path);
    if (depth >= kMaxDepth) return Keep(path + " goes deeper than Tidewall's folders do: it is left as it is.");
    bool empty = true;
    for (const FileEntry& entry : files_.FindFiles(path + "\\*")) {
      if (entry.name == "." || entry.name == "..") continue;
      empty = Remove(path + "\\" + entry.name, depth + 1) && empty;
    }
    if (!empty) return false;
    if (files_.RemoveFolder(path)) return true;
    return Keep("The folder " + Quoted(path) + " could not be deleted.");
  }

 private:
  bool RemoveFile(const std::string& path) {
    switch (files_.CheckedRemove(path)) {
      case CheckedOutcome::Done:
      case CheckedOutcome::Missing: return true;
      case CheckedOutcome::Redirected:
        return Keep(path + " leads elsewhere (a junction or link on the way): it is left as it is.");
      default: return Keep("The file " + Quoted(path) + " could not be deleted (in use, or no rights to it).");
    }
  }
  bool Keep(const std::string& why) {
    result_.Kept.push_back(why);
    return false;
  }

  FileSystem& files_;
  TDataRemoval& result_;
};

std::string WithoutSlash(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

const std::vector<std::string>& DataFolderEntries() {
  static const std::vector<std::string> entries{kSettingsFileName, kImmunityRecordName, kBackupFolderName,
                                                kQuarantineFolderName, kReportsFolderName};
  return entries;
}

TDataRemoval RemoveDataFolder(FileSystem& files, const std::string& folder, bool removeFolderWhenEmpty) {
  TDataRemoval result;
  const std::string base = WithoutSlash(folder);
  const auto attributes = files.Attributes(base);
  if (!attributes) return result;
  if (IsLink(*attributes)) {
    result.Kept.push_back(base + " is a junction or link: nothing in it or where it leads was deleted.");
    return result;
  }
  Remover remover(files, result);
  for (const std::string& name : DataFolderEntries()) {
    const std::string path = base + "\\" + name;
    if (!files.Attributes(path)) continue;
    const bool gone = name == kReportsFolderName ? remover.RemoveReports(path) : remover.Remove(path, 0);
    if (gone) result.Removed.push_back(path);
  }
  if (!removeFolderWhenEmpty || !result.Kept.empty()) return result;
  for (const FileEntry& entry : files.FindFiles(base + "\\*"))
    if (entry.name != "." && entry.name != "..") return result;
  if (files.RemoveFolder(base)) result.Removed.push_back(base);
  return result;
}

std::vector<std::string> ReachableDataFolders(TAppContext& context, bool all, std::vector<std::string>& passedOver) {
  std::vector<std::string> folders{context.DataPath()};
  if (!all) return folders;
  FileSystem& files = context.platform.files;
  const auto add = [&](const std::string& folder) {
    if (folder.empty() || !files.FolderExists(folder)) return;
    for (const std::string& known : folders)
      if (AsciiEqualsNoCase(WithoutSlash(known), WithoutSlash(folder))) return;
    folders.push_back(folder);
  };
  add(context.AppPath);
  for (const int id : {Csidl::CommonAppData, Csidl::LocalAppData}) {
    const std::string known = WithoutSlash(context.platform.shell.SpecialFolder(id));
    if (known.empty()) continue;
    const std::string folder = known + (known.back() == '\\' ? "" : "\\") + kDataFolderName + "\\";
    // The program never keeps its data in an all-users folder that standard
    // users may write (ChooseDataFolder refuses one): whatever is in it was
    // put there by someone else, and an administrator's removal there could
    // be led elsewhere between its look and its delete. (A standard user's
    // run may do there only what that user may anyway, and its rights to
    // the administrators' folder often cannot even be read.)
    if (id == Csidl::CommonAppData && context.platform.system.Elevated() && files.FolderExists(folder) &&
        files.WritableByStandardUsers(WithoutSlash(folder))) {
      passedOver.push_back(WithoutSlash(folder) + " may be changed by users without administrator rights, so it "
                                                     "holds no data of Tidewall's: it is left as it is.");
      continue;
    }
    add(folder);
  }
  return folders;
}

}  // namespace tw
