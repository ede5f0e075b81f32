// Findings and quarantine register lines are outside input: whatever they
// hold, removal, restore and delete act on the file they name and on nothing
// else. The fuzzer plants files, runs one removal of a finding built from the
// input, then restores and deletes every register line (the register being
// partly input too), and checks that each planted file outside the
// quarantine is either untouched or was itself the finding. With the
// control byte's top bit, another program swaps the folder C:\a for a
// junction to the Windows folder once the removal first looks at a path
// (before the open or between the check and the act, by the next bit):
// nothing in the Windows folder may be touched then.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "scanner/QuarantineManager.h"
#include "scanner/ScanResults.h"
#include "tests/support/SilentPrompter.h"

namespace {

const char* const kPlanted[] = {"C:\\a\\x.exe", "C:\\a\\y.exe", "C:\\a\\sub\\z.exe", "C:\\b.txt",
                                "C:\\Tidewall\\Common.ini.bak", "C:\\windows\\win.ini", "C:\\windows\\x.exe"};
// What the swap takes away: the user's folder, which it replaces by a
// junction to the Windows folder (where a file of the same name lies).
const char* const kSwappedAway[] = {"C:\\a\\x.exe", "C:\\a\\y.exe", "C:\\a\\sub\\z.exe"};
const char* const kTypes[] = {tw::kRunningProcess,      tw::kCriticalObject,         tw::kTrackingCookie,
                              tw::kCacheTrackingCookie, tw::kFileFromRestrictedSite, tw::kFileInfection};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The input is the finding's entry, then (after a line break) register lines.
  const size_t split = input.find('\n');
  const std::string entry = input.substr(0, split);
  const std::string registerText = split == std::string::npos ? std::string() : input.substr(split + 1);

  tw::MemoryPlatform p;
  for (const char* path : kPlanted) p.files.PutFile(path, path);
  bool swapped = false;
  if (control & 0x80)
    p.files.OnCheckedStep([&](tw::MemoryFileSystem::CheckedStep step, const std::string&) {
      if ((step == tw::MemoryFileSystem::CheckedStep::Act) != ((control & 0x40) != 0)) return;
      p.files.OnCheckedStep(nullptr);
      swapped = true;
      for (const char* path : kSwappedAway) p.files.RemoveFile(path);
      p.files.RemoveFolder("C:\\a\\sub");
      p.files.RemoveFolder("C:\\a");
      p.files.MakeJunction("C:\\a", "C:\\windows");
    });
  p.files.PutFile("C:\\Tidewall\\Common.ini", "[Quarantine]\r\n" + registerText);
  tw::MemoryProcesses processes;
  tw::MemoryUrlCache cache;
  tw::MemoryScheduledTasks tasks;
  tw::TOperateProcess operate{processes};
  tw::IniFile ini{p.profiles, "C:\\Tidewall\\Common.ini"};
  tw::TQuarantine quarantine{p.files, ini, "C:\\Tidewall\\"};
  tw::TIgnoreList ignore;
  tw::TScanList list;
  tw::TListSortState sort;
  tw::PortableCollation collation;
  tw::test::SilentPrompter prompter(tw::PromptAnswer::Yes);
  tw::TBackups backups{p.registry, p.files, p.profiles, "C:\\Tidewall\\"};
  tw::TScanResults results({list, sort, collation, prompter, p.files, p.registry, backups, tasks, cache, operate, ini,
                            quarantine, ignore, "Tidewall", {}, {}});
  // A registry finding's place takes the input as its path, under a root the control picks.
  const tw::RegRoot root = tw::kRegRoots[(control / 12) % std::size(tw::kRegRoots)];
  list.Rows.push_back({kTypes[control % 6], "x", "High", entry, 0, true, tw::RegPlace{root, entry}, {}});
  const int mode = (control / 6) % 2;
  try {
    results.RemoveNow1Click(false, mode);
  } catch (const std::exception&) {
    // A refused register write stops the operation; the files are checked all the same.
  }

  const auto swappedAway = [&](const std::string& path) {
    if (!swapped) return false;
    for (const char* away : kSwappedAway)
      if (path == away) return true;
    return false;
  };
  const auto untouched = [&](const std::string& path) {
    return swappedAway(path) || p.files.FileBytes(path) == path;
  };
  const std::string finding = tw::AsciiLower(entry);
  for (const char* path : kPlanted) {
    const bool isTheFinding = tw::AsciiLower(path) == finding &&
                              (std::string(kTypes[control % 6]) == tw::kFileInfection ||
                               std::string(kTypes[control % 6]) == tw::kTrackingCookie);
    if (!isTheFinding && !untouched(path)) std::abort();
  }

  // Restore and delete every register line, input lines included.
  tw::test::SilentPrompter answers(tw::PromptAnswer::Yes);
  tw::SignatureTable processDb;
  tw::TQuarantineManager manager{quarantine, p.files, p.shell, processDb, answers};
  try {
    manager.RzGroup6Items1Click();
    manager.SeleceAll1Click();
    manager.RestoreFile1Click();
    manager.RzGroup6Items1Click();
    manager.SeleceAll1Click();
    manager.DeleteFile3Click();
  } catch (const std::exception&) {
  }
  // Restore only creates files at original paths that were free; nothing
  // planted outside the quarantine is overwritten or deleted by it.
  for (const char* path : kPlanted) {
    const bool wasTheFinding = tw::AsciiLower(path) == finding;
    if (!wasTheFinding && !untouched(path)) std::abort();
  }
  return 0;
}
