// A run with every right acts on the file a path names at the time it
// checked, never on the place a user made the path lead to since: a folder
// swapped for a junction (the file's own, one above it, the quarantine
// folder) or another file put in the found file's place, before the act or
// in the moment between the program's look and its act. Each swap is
// refused, nothing is moved, deleted or planted, and the user is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "scanner/QuarantineManager.h"
#include "scanner/ScanResults.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw {
namespace {

constexpr char kSpyFile[] = "C:\\Users\\me\\Downloads\\x.dll";
constexpr char kSystemFile[] = "C:\\WINDOWS\\System32\\x.dll";
constexpr char kDrivers[] = "C:\\WINDOWS\\System32\\drivers";
constexpr char kSwapQuarantine[] = "C:\\Tidewall\\Quarantine";

enum class SwapAct { Quarantine, Delete, Restore, Purge };

struct SwapCase {
  const char* name;
  SwapAct act;
  // What the user changes, on the files as they are after the scan (or the
  // quarantine).
  std::function<void(MemoryFileSystem&)> swap;
  // Files that must hold exactly these bytes afterwards.
  std::vector<std::pair<std::string, std::string>> unchanged;
  const char* told;
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

// The folder goes aside (".old") and a junction to `target` takes its name.
void SwapForJunction(MemoryFileSystem& files, const std::string& folder, const std::string& target) {
  ASSERT_EQ(files.ShellOperation(ShellOp::Rename, folder, folder + ".old", 0), 0) << folder;
  ASSERT_TRUE(files.MakeJunction(folder, target)) << folder;
}

std::vector<std::string> NamesIn(MemoryFileSystem& files, const std::string& folder) {
  std::vector<std::string> names;
  for (const FileEntry& entry : files.FindFiles(folder + "\\*"))
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  return names;
}

std::vector<SwapCase> SwapCases() {
  const auto parent = [](MemoryFileSystem& f) { SwapForJunction(f, "C:\\Users\\me\\Downloads", "C:\\WINDOWS\\System32"); };
  const auto replaced = [](MemoryFileSystem& f) {
    ASSERT_TRUE(f.RemoveFile(kSpyFile));
    ASSERT_TRUE(f.PutFile(kSpyFile, "another file"));
  };
  const auto quarantineFolder = [](MemoryFileSystem& f) {
    SwapForJunction(f, kSwapQuarantine, "C:\\WINDOWS\\System32");
  };
  const std::pair<std::string, std::string> system{kSystemFile, "system"};
  const std::pair<std::string, std::string> spyAside{"C:\\Users\\me\\Downloads.old\\x.dll", "spy"};
  const std::pair<std::string, std::string> spyInPlace{kSpyFile, "spy"};
  const std::pair<std::string, std::string> spyQuarantined{std::string(kSwapQuarantine) + "\\x.dll", "spy"};
  const std::pair<std::string, std::string> spyQuarantinedAside{std::string(kSwapQuarantine) + ".old\\x.dll", "spy"};
  const char* redirected = "the path now leads through a junction or link, or to another file than the one the scan found";
  return {
      {"ParentForQuarantining", SwapAct::Quarantine, parent, {system, spyAside}, redirected},
      {"ParentForDeleting", SwapAct::Delete, parent, {system, spyAside}, redirected},
      {"FileForQuarantining", SwapAct::Quarantine, replaced, {system, {kSpyFile, "another file"}}, redirected},
      {"FileForDeleting", SwapAct::Delete, replaced, {system, {kSpyFile, "another file"}}, redirected},
      {"QuarantineFolderForQuarantining", SwapAct::Quarantine, quarantineFolder, {system, spyInPlace},
       "the folder C:\\Tidewall\\Quarantine leads through a junction or link to another place"},
      {"OriginalFolderForRestore", SwapAct::Restore,
       [](MemoryFileSystem& f) { SwapForJunction(f, "C:\\Users\\me\\Downloads", kDrivers); },
       {system, spyQuarantined}, "a folder on the way there is a junction or link"},
      {"FolderAboveForRestore", SwapAct::Restore,
       [](MemoryFileSystem& f) { SwapForJunction(f, "C:\\Users\\me", kDrivers); }, {system, spyQuarantined},
       "a folder on the way there is a junction or link"},
      {"QuarantineFolderForRestore", SwapAct::Restore, quarantineFolder, {system, spyQuarantinedAside},
       "Can not restore \"x.dll\" to C:\\Users\\me\\Downloads\\x.dll."},
      {"QuarantineFolderForDeleting", SwapAct::Purge, quarantineFolder, {system, spyQuarantinedAside},
       "Can not delete \"x.dll\" from the quarantine."},
  };
}

// When the user swaps: before the act, or while the program acts, after it
// looked at the path and before it opens the file.
enum class SwapWhen { BeforeTheAct, AfterTheLook };

class SwappedPathTest : public ::testing::TestWithParam<std::tuple<SwapCase, SwapWhen>> {
 protected:
  SwappedPathTest() {
    files.CreateFolder(kSwapQuarantine);
    files.CreateFolder(kDrivers);
    files.PutFile(kSystemFile, "system");
    files.PutFile(kSpyFile, "spy");
  }

  MemoryPlatform p;
  MemoryFileSystem& files = p.files;
  MemoryProcesses processes;
  MemoryUrlCache cache;
  MemoryScheduledTasks tasks;
  TOperateProcess operate{processes};
  TScanList list;
  TListSortState sort;
  PortableCollation collation;
  test::ScriptedPrompter prompter;
  IniFile ini{p.profiles, "C:\\Tidewall\\Common.ini"};
  TQuarantine quarantine{files, ini, "C:\\Tidewall\\"};
  TBackups backups{p.registry, files, p.profiles, "C:\\Tidewall\\"};
  TIgnoreList ignore;
  TScanReportHeader header;
  TScanResults results{{list, sort, collation, prompter, files, p.registry, backups, tasks, cache, operate, ini, quarantine,
                        ignore, "Tidewall", header, {}}};
  SignatureTable processDb;
  TQuarantineManager manager{quarantine, files, p.shell, processDb, prompter};
};

TEST_P(SwappedPathTest, IsRefusedAndTold) {
  const auto& [c, when] = GetParam();
  const bool removal = c.act == SwapAct::Quarantine || c.act == SwapAct::Delete;
  if (removal) {
    // As the scan found it.
    TFindingRow row{kFileInfection, "x.dll", "High", kSpyFile, kFileInfectionImage, true, {}, {}, {}, {}, {}, {}};
    row.FileId = files.CheckedIdentity(kSpyFile);
    ASSERT_TRUE(row.FileId);
    list.Rows.push_back(row);
  } else {
    ASSERT_EQ(quarantine.QuarantineFile(kSpyFile), QuarantineResult::Moved);
  }

  if (when == SwapWhen::BeforeTheAct) {
    c.swap(files);
  } else {
    files.OnCheckedStep([&](MemoryFileSystem::CheckedStep step, const std::string&) {
      if (step != MemoryFileSystem::CheckedStep::Open) return;
      files.OnCheckedStep(nullptr);
      c.swap(files);
    });
  }
  switch (c.act) {
    case SwapAct::Quarantine: results.RemoveNow1Click(false, kFileRemovalQuarantine); break;
    case SwapAct::Delete: results.RemoveNow1Click(false, kFileRemovalDelete); break;
    case SwapAct::Restore:
      manager.RzGroup6Items1Click();
      manager.SeleceAll1Click();
      manager.RestoreFile1Click();
      break;
    case SwapAct::Purge:
      manager.RzGroup6Items1Click();
      manager.SeleceAll1Click();
      manager.DeleteFile3Click();
      break;
  }
  files.OnCheckedStep(nullptr);

  for (const auto& [path, bytes] : c.unchanged) EXPECT_EQ(files.FileBytes(path), bytes) << path;
  EXPECT_EQ(NamesIn(files, "C:\\WINDOWS\\System32"), (std::vector<std::string>{"drivers", "x.dll"}));
  EXPECT_TRUE(NamesIn(files, kDrivers).empty()) << "nothing is made where a junction leads";
  if (removal) {
    EXPECT_EQ(list.Rows.size(), 1u) << "the finding stays";
    EXPECT_TRUE(ini.ReadSectionValues(kQuarantineSection).empty());
  } else {
    EXPECT_EQ(manager.QuaList.size(), 1u);
    EXPECT_EQ(ini.ReadSectionValues(kQuarantineSection).size(), 1u) << "the line stays";
  }
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_NE(prompter.boxes[0].text.find(c.told), std::string::npos) << prompter.boxes[0].text;
}

std::string SwapName(const ::testing::TestParamInfo<std::tuple<SwapCase, SwapWhen>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == SwapWhen::BeforeTheAct ? "" : "AfterTheLook");
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedPathTest,
                         ::testing::Combine(::testing::ValuesIn(SwapCases()),
                                            ::testing::Values(SwapWhen::BeforeTheAct, SwapWhen::AfterTheLook)),
                         SwapName);

}  // namespace
}  // namespace tw
