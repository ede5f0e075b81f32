// The scan's stages over outside input: the input is cut at "\x01" into a
// site table, a hijack table, a process table, the text of one cookie file,
// cache entries (address TAB local file, one a line), running programs' file
// names, file paths below the scanned folder (one a line) and startup
// commands (one a line: each an image file's debugger and a task's command,
// the first also AppInit_DLLs and the machine's Userinit). A whole scan
// over the in-memory system must complete, and every finding must name only
// what was planted: the exact registry key below one of the ten places (in
// either view, the 32-bit one named by the entry's suffix), the
// cookie file, a planted cache address, a planted file, a planted startup
// value or task.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/memory/MemoryFileSearch.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "scanner/ScanDriver.h"
#include "tests/support/QuietFrame.h"
#include "tests/support/SilentPrompter.h"

namespace {

class NullView final : public tw::ScanView {
 public:
  void Refresh() override {}
  void ProcessMessages() override {}
  void Wait(int) override {}
};

[[noreturn]] void Fail(const char* what, const std::string& entry) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, entry.c_str());
  std::abort();
}

constexpr const char* kPlaces[] = {
    "HKEY_CLASSES_ROOT\\CLSID\\",
    "HKEY_CLASSES_ROOT\\TypeLib\\",
    "HKEY_CLASSES_ROOT\\Interface\\",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Interface\\",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\",
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TypeLib\\",
    "HKEY_CURRENT_USER\\Software\\",
    "HKEY_LOCAL_MACHINE\\Software\\",
    "HKEY_USERS\\.default\\software\\",
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Extensions\\",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(8);
  size_t part = 0;
  for (size_t i = 0; i < size && part < parts.size(); ++i) {
    if (data[i] == 1) {
      ++part;
    } else {
      parts[part].push_back(static_cast<char>(data[i]));
    }
  }
  tw::SignatureSet signatures;
  signatures.SiteDb = tw::SplitLines(parts[0]);
  signatures.HijackDb = tw::SplitLines(parts[1]);
  signatures.ProcessDb = tw::SplitLines(parts[2]);
  const tw::TClassifyIndex index(signatures.ProcessDb);

  tw::MemoryPlatform platform;
  tw::MemoryFileSearcher searcher(platform.files);
  tw::MemoryProcesses processes;
  tw::MemoryUrlCache cache;
  tw::MemoryScheduledTasks tasks;

  // Every hijack key exists at every place it can name, so that a key that
  // would name a place itself (or a key elsewhere) would show up.
  platform.registry.CreateKey(tw::RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteString("Cookies", "C:\\Cookies");
  for (const std::string& line : signatures.HijackDb) {
    const std::string key = tw::KeyOf(line);
    if (key.find('\0') != std::string::npos) continue;
    for (const char* place : {"Software\\", "Software\\Classes\\CLSID\\", "Software\\Classes\\TypeLib\\"}) {
      for (const tw::RegView view : {tw::RegView::Bits64, tw::RegView::Bits32}) {
        try {
          platform.registry.Administrator().CreateKey(tw::RegRoot::LocalMachine, place + key + "\\x", view);
        } catch (...) {
        }
      }
    }
  }
  platform.files.PutFile("C:\\Cookies\\me@site.txt", parts[3]);
  std::set<std::string> urls;
  for (const std::string& line : tw::SplitLines(parts[4])) {
    const size_t tab = line.find('\t');
    cache.Add(line.substr(0, tab), tab == std::string::npos ? std::nullopt
                                                             : std::optional<std::string>(line.substr(tab + 1)));
    urls.insert(line.substr(0, tab));
  }
  uint32_t pid = 100;
  for (const std::string& exe : tw::SplitLines(parts[5])) {
    processes.AddProcess(++pid, exe);
    processes.AddWindow(pid);
  }
  std::set<std::string> startupEntries, taskPaths;
  {
    tw::Registry& admin = platform.registry.Administrator();
    const std::string options = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\p";
    const std::string windowsNt = "Software\\Microsoft\\Windows NT\\CurrentVersion\\";
    const auto plant = [&](const std::string& key, const std::string& name, const std::string& command) {
      if (auto opened = admin.CreateKey(tw::RegRoot::LocalMachine, key)) {
        opened->WriteString(name, command);
        startupEntries.insert(tw::FullKeyName(tw::RegRoot::LocalMachine, key) + "\\" + name);
        return opened;
      }
      return tw::OpenedKey{tw::RegStatus::Failed};
    };
    size_t n = 0;
    for (const std::string& command : tw::SplitLines(parts[7])) {
      // Text holding a NUL is refused by the registry; a few lines are enough.
      if (command.find('\0') != std::string::npos || n == 20) continue;
      plant(options + std::to_string(n), "Debugger", command);
      if (n == 0) {
        if (auto windows = plant(windowsNt + "Windows", "AppInit_DLLs", command))
          windows->WriteInteger("LoadAppInit_DLLs", 1);
        plant(windowsNt + "Winlogon", "Userinit", command);
      }
      const std::string path = "\\T" + std::to_string(n);
      tasks.Add(path, "<Task xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><Actions><Exec><Command>" +
                          command + "</Command></Exec></Actions></Task>");
      taskPaths.insert(path);
      ++n;
    }
  }
  std::set<std::string> files;
  for (const std::string& name : tw::SplitLines(parts[6])) {
    std::string path = "C:\\Scan\\" + name;
    if (!platform.files.PutFile(path, "x")) continue;
    // The file tree takes "/" as a separator too and, like Windows, reads a
    // run of separators as one, a trailing one as none, "." as no step and
    // ".." as a step back (never past the drive); the walk spells each
    // separator as one "\\". Letter case is the walk's to keep, so the
    // comparison below ignores it.
    std::vector<std::string> steps;
    std::string step;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && path[i] != '\\' && path[i] != '/') {
        step.push_back(path[i]);
        continue;
      }
      if (step == "..") {
        if (steps.size() > 1) steps.pop_back();
      } else if (!step.empty() && step != ".") {
        steps.push_back(step);
      }
      step.clear();
    }
    std::string walked;
    for (const std::string& each : steps) walked.append(walked.empty() ? "" : "\\").append(each);
    files.insert(tw::AsciiLower(walked));
  }

  NullView view;
  tw::test::QuietFrame frame;
  tw::test::SilentPrompter prompter;
  tw::THandOver handOver;
  tw::TScanList results;
  {
    tw::TScanDriver driver(tw::ScanContext{.system = {.registry = platform.registry,
                                                      .files = platform.files,
                                                      .searcher = searcher,
                                                      .processes = processes,
                                                      .urlCache = cache,
                                                      .info = platform.system,
                                                      .tasks = tasks},
                                           .prompter = prompter,
                                           .view = view,
                                           .frame = frame,
                                           .handOver = handOver,
                                           .signatures = signatures,
                                           .processIndex = index,
                                           .quarantineFolder = "C:\\Tidewall\\Quarantine",
                                           .scanList = results});
    tw::TScanPageModel& page = driver.Page();
    for (bool& checked : page.Checked) checked = true;
    page.FileFolder = "C:\\Scan";
    driver.BitBtn1Click();
    driver.WaitForFileScan();
    if (driver.Scanning()) Fail("scan did not complete", "");
  }

  for (const tw::TFindingRow& row : results.Rows) {
    const std::string& entry = row.InfectionEntry;
    if (row.InfectionType == tw::kCriticalObject) {
      // Removal deletes the finding's place: one key right below a place.
      const std::string full = tw::FullKeyName(row.Place.root, row.Place.path);
      bool named = false;
      for (const char* place : kPlaces) {
        const std::string prefix = place;
        if (full.size() > prefix.size() && tw::AsciiEqualsNoCase(full.substr(0, prefix.size()), prefix)) {
          const std::string key = full.substr(prefix.size());
          named = named || (key.find('\\') == std::string::npos && entry == prefix + key + tw::ViewSuffix(row.Place.view));
        }
      }
      if (!named) Fail("registry finding names no single key", entry);
    } else if (row.InfectionType == tw::kTrackingCookie) {
      if (entry != "C:\\Cookies\\me@site.txt") Fail("cookie finding names another file", entry);
    } else if (row.InfectionType == tw::kCacheTrackingCookie || row.InfectionType == tw::kFileFromRestrictedSite) {
      if (!urls.count(entry)) Fail("cache finding names no planted entry", entry);
    } else if (row.InfectionType == tw::kFileInfection) {
      if (!files.count(tw::AsciiLower(entry))) Fail("file finding names no planted file", entry);
    } else if (row.InfectionType == tw::kStartupEntry) {
      // Removal deletes the finding's value: the one planted there.
      const std::string named =
          tw::FullKeyName(row.Place.root, row.Place.path) + "\\" + row.ValueName + tw::ViewSuffix(row.Place.view);
      if (named != entry || !startupEntries.count(entry)) Fail("startup finding names no planted value", entry);
    } else if (row.InfectionType == tw::kScheduledTask) {
      if (!taskPaths.count(entry) || row.TaskXml.empty()) Fail("task finding names no planted task", entry);
    } else if (row.InfectionType != tw::kRunningProcess) {
      Fail("unknown finding type", row.InfectionType);
    }
  }
  return 0;
}
