#include "scanner/ScanResults.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "common/Text.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw {
namespace {

constexpr char kIni[] = "C:\\Tidewall\\Common.ini";
// Ends in a backslash, so a stored file's name can be appended directly.
constexpr char kQuarantined[] = "C:\\Tidewall\\Quarantine\\";
// The wording stays plural for a count of one.
constexpr char kCongratulationsOne[] = "Congratulations! You have removed 1 infections!";
constexpr char kSelectOne[] = "Please select an item at least.";

TFindingRow Finding(const char* type, const char* entry, bool checked = true, const char* object = "Object",
                    const char* risk = "High") {
  TFindingRow row{type, object, risk, entry, 0, false, {}, {}, {}, {}, {}, {}};
  row.Checked = checked;
  return row;
}

// A process finding of the process with that identifier; SawProcesses fills
// in the rest of what the process stage sees of it.
TFindingRow ProcessFinding(uint32_t processId, const char* entry, bool checked = true) {
  TFindingRow row = Finding(kRunningProcess, entry, checked);
  row.Process.processId = processId;
  return row;
}
void SawProcesses(std::vector<TFindingRow>& rows, const MemoryProcesses& processes) {
  for (TFindingRow& row : rows)
    if (row.InfectionType == kRunningProcess) row.Process = processes.IdentityOf(row.Process.processId);
}

// A registry finding as the registry stage makes it: the entry shows the place.
TFindingRow KeyFinding(const RegPlace& place, bool checked = true) {
  TFindingRow row = Finding(kCriticalObject, "", checked);
  row.InfectionEntry = place.FullName();
  row.Place = place;
  return row;
}

class ScanResultsTest : public ::testing::Test {
 protected:
  ScanResultsTest() {
    header.ProgramVersion = "v1.98";
    header.OperatingSystem = "Windows XP";
    header.HomePage = "https://www.tidewall.example/";
    header.SupportMail = "support@tidewall.example";
    // The program's own folder, where the INI file, quarantine and backups belong, and the folder
    // the report tests save to.
    p.files.CreateFolder("C:\\Tidewall");
    p.files.CreateFolder("C:\\out");
  }

  TScanResults& Results() {
    if (!results)
      results = std::make_unique<TScanResults>(
          TScanResultsContext{.ScanList = list,
                              .SortState = sort,
                              .Collation = collation,
                              .prompter = prompter,
                              .files = p.files,
                              .registry = p.registry,
                              .backups = backups,
                              .tasks = tasks,
                              .urlCache = cache,
                              .operateProcess = operate,
                              .MyIni = ini,
                              .quarantine = quarantine,
                              .ignoreList = ignore,
                              .ApplicationTitle = "Tidewall",
                              .ReportHeader = header,
                              .Now = [] { return std::string("12/13/2026 7:04:05 PM"); }});
    return *results;
  }
  void Add(TFindingRow row) { list.Rows.push_back(std::move(row)); }
  std::vector<std::string> Section(const char* section) { return ini.ReadSectionValues(section); }
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (const TFindingRow& row : list.Rows) entries.push_back(row.InfectionEntry);
    return entries;
  }

  MemoryPlatform p;
  MemoryProcesses processes;
  MemoryUrlCache cache;
  MemoryScheduledTasks tasks;
  TOperateProcess operate{processes};
  TScanList list;
  TListSortState sort;
  PortableCollation collation;
  test::ScriptedPrompter prompter;
  IniFile ini{p.profiles, kIni};
  TQuarantine quarantine{p.files, ini, "C:\\Tidewall\\"};
  TBackups backups{p.registry, p.files, p.profiles, "C:\\Tidewall\\"};
  TIgnoreList ignore;
  TScanReportHeader header;
  // Declared last and so destroyed first, before the objects it was given.
  std::unique_ptr<TScanResults> results;
};

TEST_F(ScanResultsTest, RemovesEachTypeByItsEntryAndNothingElse) {
  for (const int mode : {kFileRemovalQuarantine, kFileRemovalDelete}) {
    SCOPED_TRACE(mode == kFileRemovalQuarantine ? "quarantine" : "delete");
    MemoryPlatform fresh;
    fresh.files.CreateFolder("C:\\Tidewall");
    MemoryProcesses freshProcesses;
    MemoryUrlCache freshCache;
    TOperateProcess freshOperate{freshProcesses};
    IniFile freshIni{fresh.profiles, kIni};
    TQuarantine freshQuarantine{fresh.files, freshIni, "C:\\Tidewall\\"};
    TScanList rows;
    test::ScriptedPrompter answers;
    // Run as administrator, which may delete machine-wide keys.
    MemoryRegistry& registry = fresh.registry.Administrator();
    TBackups freshBackups{registry, fresh.files, fresh.profiles, "C:\\Tidewall\\"};
    TScanResults page({rows, sort, collation, answers, fresh.files, registry, freshBackups, tasks, freshCache, freshOperate,
                       freshIni, freshQuarantine, ignore, "Tidewall", header, {}});

    // Processes are found through their windows.
    const std::pair<uint32_t, const char*> running[] = {
        {10, "spy.exe"}, {11, "myspy.exe"} /* a longer name that ends alike */, {12, "x.exe"}, {13, "kept.exe"}};
    for (const auto& [id, name] : running) {
      freshProcesses.AddProcess(id, name, 0, std::string("C:\\Windows\\A\\") + name);
      freshProcesses.AddWindow(id);
    }
    for (const char* path : {"CLSID\\{BAD}\\InprocServer32", "CLSID\\{GOOD}"})
      ASSERT_TRUE(registry.CreateKey(RegRoot::ClassesRoot, path));
    ASSERT_TRUE(registry.CreateKey(RegRoot::LocalMachine, "Software\\Kept"));
    fresh.files.PutFile("c:\\cookies\\user@ads[1].txt", "cookie");
    fresh.files.PutFile("c:\\windows\\a\\x.exe", "virus");
    fresh.files.PutFile("c:\\windows\\a\\kept.exe", "kept");
    freshCache.Add("http://ads.example/a.gif", "c:\\cache\\a.gif");
    freshCache.Add("http://ads.example/b.exe", "c:\\cache\\b.exe");
    freshCache.Add("http://kept.example/", "c:\\cache\\k");

    rows.Rows = {ProcessFinding(10, "spy.exe"),
                 KeyFinding({RegRoot::ClassesRoot, "CLSID\\{BAD}"}),
                 Finding(kTrackingCookie, "c:\\cookies\\user@ads[1].txt"),
                 Finding(kCacheTrackingCookie, "http://ads.example/a.gif"),
                 Finding(kFileFromRestrictedSite, "http://ads.example/b.exe"),
                 Finding(kFileInfection, "c:\\windows\\a\\x.exe"),
                 // Unchecked rows of every kind stay untouched.
                 ProcessFinding(13, "kept.exe", false),
                 KeyFinding({RegRoot::LocalMachine, "Software\\Kept"}, false),
                 Finding(kCacheTrackingCookie, "http://kept.example/", false),
                 Finding(kFileInfection, "c:\\windows\\a\\kept.exe", false)};
    SawProcesses(rows.Rows, freshProcesses);
    answers.Answer(PromptAnswer::Yes);
    EXPECT_EQ(page.RemoveNow1Click(true, mode), PageRequest::ShowHome);

    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Are you sure to remove all the infection?",
                                                         "Congratulations! You have removed 6 infections!"}));
    EXPECT_EQ(answers.boxes[0].icon, PromptIcon::Question);
    EXPECT_EQ(answers.boxes[1].caption, "Infection Removal");
    EXPECT_TRUE(rows.Rows.empty());  // unchecked rows too

    EXPECT_EQ(freshProcesses.Terminated(), (std::vector<uint32_t>{12, 10}));  // last row first
    EXPECT_FALSE(fresh.registry.KeyExists(RegRoot::ClassesRoot, "CLSID\\{BAD}"));
    EXPECT_TRUE(fresh.registry.KeyExists(RegRoot::ClassesRoot, "CLSID\\{GOOD}"));
    // The deleted key was saved first, and comes back from its backup.
    const auto saved = freshBackups.List();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(BackupKeyName(saved[0]), "HKEY_CLASSES_ROOT\\CLSID\\{BAD}");
    EXPECT_EQ(saved[0].Page, "Scan Report");
    EXPECT_EQ(saved[0].What, "Critical Object: Object");
    freshBackups.Restore(saved[0].Id);
    EXPECT_TRUE(fresh.registry.KeyExists(RegRoot::ClassesRoot, "CLSID\\{BAD}\\InprocServer32"));
    EXPECT_TRUE(fresh.registry.KeyExists(RegRoot::LocalMachine, "Software\\Kept"));
    EXPECT_EQ(freshCache.DeleteRequests(),
              (std::vector<std::string>{"http://ads.example/b.exe", "http://ads.example/a.gif"}));
    EXPECT_FALSE(fresh.files.Attributes("c:\\cookies\\user@ads[1].txt"));
    EXPECT_FALSE(fresh.files.Attributes("c:\\windows\\a\\x.exe"));
    EXPECT_EQ(fresh.files.FileBytes("c:\\windows\\a\\kept.exe"), "kept");

    if (mode == kFileRemovalQuarantine) {
      EXPECT_EQ(fresh.files.FileBytes(std::string(kQuarantined) + "x.exe"), "virus");
      EXPECT_EQ(fresh.files.FileBytes(std::string(kQuarantined) + "user@ads[1].txt"), "cookie");
      EXPECT_EQ(freshIni.ReadSectionValues(kQuarantineSection),
                (std::vector<std::string>{"x.exe=c:\\windows\\a\\", "user@ads[1].txt=c:\\cookies\\"}));
    } else {
      EXPECT_FALSE(fresh.files.Attributes("C:\\Tidewall\\Quarantine"));
      EXPECT_TRUE(freshIni.ReadSectionValues(kQuarantineSection).empty());
    }
  }
}

TEST_F(ScanResultsTest, WhatRemovalSaysAndWhichRowsStay) {
  struct Case {
    const char* what;
    std::vector<TFindingRow> rows;
    bool reConfirm;
    std::vector<PromptAnswer> answers;
    PageRequest page;
    std::vector<std::string> texts;
    size_t rowsLeft;
  };
  std::vector<TFindingRow> elevenRows{ProcessFinding(1, "spy.exe")};
  for (int i = 0; i < 10; ++i) elevenRows.push_back(ProcessFinding(2, "other.exe", false));
  const Case cases[] = {
      {"empty list", {}, true, {}, PageRequest::ShowHome, {"No infection found."}, 0},
      {"nothing checked",
       {ProcessFinding(1, "spy.exe", false)},
       true,
       {PromptAnswer::Yes},
       PageRequest::Stay,
       {"Are you sure to remove all the infection?", kSelectOne},
       1},
      {"confirmation declined",
       {ProcessFinding(1, "spy.exe")},
       true,
       {PromptAnswer::No},
       PageRequest::Stay,
       {"Are you sure to remove all the infection?"},
       1},
      {"cookie in use is reported, not counted, and kept",
       {Finding(kTrackingCookie, "c:\\cookies\\held.txt")},
       false,
       {},
       PageRequest::Stay,
       {"Can not remove \"c:\\cookies\\held.txt\": the file is in use; close the browser and remove it again."},
       1},
      {"one checked process among ten unchecked rows", elevenRows, false, {}, PageRequest::ShowHome,
       {kCongratulationsOne}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform fresh;
    fresh.files.CreateFolder("C:\\Tidewall");
    MemoryProcesses freshProcesses;
    TOperateProcess freshOperate{freshProcesses};
    freshProcesses.AddProcess(1, "spy.exe");
    freshProcesses.AddWindow(1);
    freshProcesses.AddProcess(2, "other.exe");
    freshProcesses.AddWindow(2);
    fresh.files.PutFile("c:\\cookies\\held.txt", "held");
    fresh.files.HoldOpen("c:\\cookies\\held.txt");
    IniFile freshIni{fresh.profiles, kIni};
    TQuarantine freshQuarantine{fresh.files, freshIni, "C:\\Tidewall\\"};
    TBackups freshBackups{fresh.registry, fresh.files, fresh.profiles, "C:\\Tidewall\\"};
    TScanList rows;
    rows.Rows = c.rows;
    SawProcesses(rows.Rows, freshProcesses);
    test::ScriptedPrompter answers;
    for (PromptAnswer answer : c.answers) answers.Answer(answer);
    TScanResults page({rows, sort, collation, answers, fresh.files, fresh.registry, freshBackups, tasks, cache, freshOperate,
                       freshIni, freshQuarantine, ignore, "Tidewall", header, {}});
    EXPECT_EQ(page.RemoveNow1Click(c.reConfirm, kFileRemovalQuarantine), c.page);
    EXPECT_EQ(answers.Texts(), c.texts);
    EXPECT_EQ(rows.Rows.size(), c.rowsLeft);
    EXPECT_TRUE(answers.Spent());
    EXPECT_EQ(fresh.files.FileBytes("c:\\cookies\\held.txt"), "held");
  }
}

// A process that refuses to end is reported, but does not stop its file from being moved and
// counted.
TEST_F(ScanResultsTest, AFileWhoseProcessWillNotEndIsStillQuarantined) {
  // The image path differs from the finding's entry in case only, so the two count as the same
  // file.
  processes.AddProcess(7, "x.exe", 0, "C:\\A\\X.EXE");
  processes.AddWindow(7);
  // Makes the attempt to end the process fail.
  processes.Protect(7);
  p.files.PutFile("c:\\a\\x.exe", "x");
  Add(Finding(kFileInfection, "c:\\a\\x.exe"));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  // The failure is told at once in a box of its own, under the program's name and without an icon;
  // the count follows.
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[0].text, "Can not delete file \"c:\\a\\x.exe\".");
  EXPECT_EQ(prompter.boxes[0].caption, "Tidewall");
  EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::None);
  EXPECT_EQ(prompter.boxes[1].text, kCongratulationsOne);
  EXPECT_EQ(p.files.FileBytes(std::string(kQuarantined) + "x.exe"), "x");
}

TEST_F(ScanResultsTest, AFileInfectionEndsOnlyTheProcessesRunningThatVeryFile) {
  // The tables hold folder keys such as system32\wins\svchost.exe: the
  // system's own svchost.exe, of the same name, must keep running.
  const struct {
    uint32_t pid;
    const char* image;  // "" when the process will not tell
    bool ends;
  } running[] = {
      {4, "C:\\Windows\\System32\\svchost.exe", false},
      {5, "C:\\WINDOWS\\system32\\WINS\\SVCHOST.EXE", true},
      {6, "\\\\?\\C:\\Windows\\System32\\wins\\.\\svchost.exe", true},
      {7, "C:\\Windows\\System32\\wins\\svchost.exe.bak", false},
      {8, "", false},
  };
  for (const auto& process : running) {
    processes.AddProcess(process.pid, "svchost.exe", 0, process.image);
    processes.AddWindow(process.pid);
  }
  p.files.PutFile("c:\\windows\\system32\\wins\\svchost.exe", "worm");
  Add(Finding(kFileInfection, "c:\\windows\\system32\\wins\\svchost.exe"));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{kCongratulationsOne});
  for (const auto& process : running) EXPECT_EQ(processes.Running(process.pid), !process.ends) << process.pid;
  EXPECT_EQ(p.files.FileBytes(std::string(kQuarantined) + "svchost.exe"), "worm");

  // A "Running Process" finding ends its own process, not every one of that name.
  Add(ProcessFinding(4, "svchost.exe"));
  SawProcesses(list.Rows, processes);
  Results().RemoveNow1Click(false, kFileRemovalQuarantine);
  EXPECT_FALSE(processes.Running(4));
  EXPECT_TRUE(processes.Running(7));
  EXPECT_TRUE(processes.Running(8));
}

// Removal ends the process the scan saw while it is still that process; a
// finding whose process has ended since is removed, whatever has its
// identifier or its name now; one that still runs stays, as not removed.
TEST_F(ScanResultsTest, ARunningProcessFindingEndsTheProcessTheScanSawAndKeepsOneThatRuns) {
  constexpr char kSpy[] = "C:\\Spy\\spy.exe";
  const struct {
    const char* what;
    std::function<void(MemoryProcesses&)> after;  // between the scan and the removal
    bool ended;                                   // the process 8 the scan saw was ended
    const char* failure;                          // "" when the row is removed
  } cases[] = {
      {"still running", [](MemoryProcesses&) {}, true, ""},
      {"ended by itself", [](MemoryProcesses& table) { table.End(8); }, false, ""},
      {"its identifier taken by another copy", [&](MemoryProcesses& table) { table.Replace(8, "spy.exe", kSpy); }, false, ""},
      {"stays when ended", [](MemoryProcesses& table) { table.Protect(8); }, false,
       "Can not end the process \"spy.exe\"; it is still running."},
      {"refuses this user", [](MemoryProcesses& table) { table.AdministratorOnly(8); }, false,
       "Can not end the process \"spy.exe\"; it is still running."},
      {"marked critical", [](MemoryProcesses& table) { table.MarkCritical(8); }, false,
       "Can not end the process \"spy.exe\": Windows cannot run without it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryProcesses fresh;
    processes = std::move(fresh);
    list.Clear();
    prompter.boxes.clear();
    // Another process of the same name, with a window, is no finding of this row.
    for (const uint32_t id : {8u, 12u}) {
      processes.AddProcess(id, "spy.exe", 0, kSpy);
      processes.AddWindow(id);
    }
    Add(ProcessFinding(8, "spy.exe"));
    SawProcesses(list.Rows, processes);
    c.after(processes);
    Results().RemoveNow1Click(false, kFileRemovalQuarantine);
    EXPECT_EQ(processes.Terminated(), c.ended ? std::vector<uint32_t>{8} : std::vector<uint32_t>{});
    EXPECT_TRUE(processes.Running(12));
    if (*c.failure) {
      EXPECT_EQ(list.Rows.size(), 1u);
      ASSERT_EQ(prompter.boxes.size(), 1u);
      EXPECT_NE(prompter.boxes[0].text.find(c.failure), std::string::npos) << prompter.boxes[0].text;
    } else {
      EXPECT_TRUE(list.Rows.empty());
      EXPECT_EQ(prompter.Texts(), std::vector<std::string>{kCongratulationsOne});
    }
  }
}

TEST_F(ScanResultsTest, EntriesThatNameNoFileOrKeyTouchNothing) {
  for (const char* name : {"windows", "a.exe", "x.exe"}) {
    processes.AddProcess(static_cast<uint32_t>(name[0]), name);
    processes.AddWindow(static_cast<uint32_t>(name[0]));
  }
  p.files.PutFile("c:\\windows\\a.exe", "a");
  p.files.PutFile("c:\\windows\\sub\\x.exe", "x");
  p.registry.Administrator().CreateKey(RegRoot::LocalMachine, "Software\\Kept");
  p.registry.Administrator().CreateKey(RegRoot::Users, ".DEFAULT\\Software\\Kept");
  const char* badFiles[] = {"c:\\windows", "c:\\windows\\", "c:\\windows\\*.exe", "c:\\windows\\?.exe", "", "a.exe",
                            "c:\\windows\\sub\\..\\a.exe", "c:\\windows\\missing.exe"};
  for (const char* entry : badFiles) {
    Add(Finding(kFileInfection, entry));
    Add(Finding(kTrackingCookie, entry));
  }
  for (const int mode : {kFileRemovalQuarantine, kFileRemovalDelete}) {
    prompter.boxes.clear();
    for (TFindingRow& row : list.Rows) row.Checked = true;
    EXPECT_EQ(Results().RemoveNow1Click(false, mode), PageRequest::Stay);
    EXPECT_EQ(list.Rows.size(), 16u);
    // One message names every failure; none says "select an item".
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].icon, PromptIcon::Warning);
    EXPECT_NE(prompter.boxes[0].text.find("Can not remove \"c:\\windows\\*.exe\": it does not name a file."),
              std::string::npos);
    EXPECT_NE(prompter.boxes[0].text.find("Can not remove \"c:\\windows\\missing.exe\": the file was not found."),
              std::string::npos);
  }
  EXPECT_TRUE(processes.Terminated().empty());
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\a.exe"), "a");
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\sub\\x.exe"), "x");
  EXPECT_TRUE(Section(kQuarantineSection).empty());

  // Places that name no key that could go: a bare root, a root with only
  // separators, a hive. Each is reported, none counted, and every row stays.
  list.Clear();
  prompter.boxes.clear();
  const RegPlace noKeys[] = {{RegRoot::LocalMachine, ""},
                             {RegRoot::LocalMachine, "\\"},
                             {RegRoot::LocalMachine, "\\\\"},
                             {RegRoot::Users, ".DEFAULT"}};
  for (const RegPlace& place : noKeys) Add(KeyFinding(place));
  Results().SelectAll3Click();
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::Stay);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  for (const RegPlace& place : noKeys)
    EXPECT_NE(prompter.boxes[0].text.find("Can not change \"" + place.FullName() + "\""), std::string::npos)
        << place.FullName();
  EXPECT_EQ(list.Rows.size(), std::size(noKeys));
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::LocalMachine, "Software\\Kept"));
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::Users, ".DEFAULT\\Software\\Kept"));
}

TEST_F(ScanResultsTest, ARunningProcessThatStaysIsReportedNotCountedAndKeepsItsRow) {
  processes.AddProcess(7, "spy.exe");
  processes.AdministratorOnly(7);  // an elevated program: a standard user may not end it
  processes.AddProcess(8, "worm.exe");
  processes.Protect(8);
  processes.AddProcess(9, "ad.exe");
  for (const uint32_t id : {7u, 8u, 9u}) processes.AddWindow(id);
  Add(ProcessFinding(7, "spy.exe"));
  Add(ProcessFinding(8, "worm.exe"));
  Add(ProcessFinding(9, "ad.exe"));
  SawProcesses(list.Rows, processes);
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_NE(prompter.boxes[0].text.find("Can not end the process \"spy.exe\"; it is still running."),
            std::string::npos);
  EXPECT_NE(prompter.boxes[0].text.find("Can not end the process \"worm.exe\"; it is still running."),
            std::string::npos);
  EXPECT_EQ(prompter.boxes[1].text, kCongratulationsOne);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"spy.exe", "worm.exe"}));
  EXPECT_EQ(processes.Terminated(), std::vector<uint32_t>{9});
  EXPECT_TRUE(processes.Running(7));
}

// A cache entry counts as removed only once the cache no longer holds it:
// one in use stays, is reported and keeps its row; one already gone counts.
TEST_F(ScanResultsTest, ACacheEntryThatStaysIsReportedNotCountedAndKeepsItsRow) {
  cache.Add("http://ads.example/held.gif", "c:\\cache\\held.gif");
  cache.Hold("http://ads.example/held.gif");
  cache.Add("http://ads.example/held.exe", "c:\\cache\\held.exe");
  cache.Hold("http://ads.example/held.exe");
  cache.Add("http://ads.example/free.gif", "c:\\cache\\free.gif");
  Add(Finding(kCacheTrackingCookie, "http://ads.example/held.gif"));
  Add(Finding(kFileFromRestrictedSite, "http://ads.example/held.exe"));
  Add(Finding(kCacheTrackingCookie, "http://ads.example/free.gif"));
  Add(Finding(kCacheTrackingCookie, "http://ads.example/gone.gif"));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(),
            (std::vector<std::string>{"Can not remove \"http://ads.example/held.exe\" from the browser's cache; the "
                                      "entry is still there.\r\nCan not remove \"http://ads.example/held.gif\" from "
                                      "the browser's cache; the entry is still there.",
                                      "Congratulations! You have removed 2 infections!"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"http://ads.example/held.gif", "http://ads.example/held.exe"}));
  EXPECT_TRUE(cache.HasEntry("http://ads.example/held.gif"));
  EXPECT_FALSE(cache.HasEntry("http://ads.example/free.gif"));
}

// A registry whose deletion of keys runs out of memory.
class OutOfMemoryDeleting final : public Registry {
 public:
  explicit OutOfMemoryDeleting(Registry& inner) : inner_(inner) {}
  OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view) override {
    return inner_.OpenKey(root, path, access, view);
  }
  OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view) override {
    return inner_.CreateKey(root, path, view);
  }
  bool KeyExists(RegRoot root, std::string_view path, RegView view) override {
    return inner_.KeyExists(root, path, view);
  }
  RegStatus DeleteKey(RegRoot, std::string_view, RegView) override { throw std::bad_alloc(); }
  bool KeepsTwoViews() override { return inner_.KeepsTwoViews(); }

 private:
  Registry& inner_;
};

// Running out of memory on one finding ends neither the removal nor the
// program: the finding is reported and keeps its row, the others go.
TEST_F(ScanResultsTest, RunningOutOfMemoryOnAFindingIsReportedAndTheRestAreRemoved) {
  const RegPlace place{RegRoot::CurrentUser, "Software\\{BAD}"};
  p.registry.CreateKey(place.root, place.path);
  p.files.PutFile("c:\\a\\x.exe", "x");
  OutOfMemoryDeleting registry(p.registry);
  TScanResults page({list, sort, collation, prompter, p.files, registry, backups, tasks, cache, operate, ini, quarantine,
                     ignore, "Tidewall", header, {}});
  Add(KeyFinding(place));
  Add(Finding(kFileInfection, "c:\\a\\x.exe"));
  EXPECT_EQ(page.RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(),
            (std::vector<std::string>{"Can not remove \"HKEY_CURRENT_USER\\Software\\{BAD}\": there is not enough memory.",
                                      kCongratulationsOne}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\{BAD}"});
  EXPECT_TRUE(p.registry.KeyExists(place.root, place.path));
  EXPECT_EQ(p.files.FileBytes(std::string(kQuarantined) + "x.exe"), "x");
}

// The default user's keys (where the registry stage looks too) are
// machine-wide: a standard user's removal is refused and reported, an
// administrator's deletes them, after the backup.
TEST_F(ScanResultsTest, AKeyOfTheDefaultUserIsRemovedOnlyWhenItGoes) {
  const RegPlace place{RegRoot::Users, ".default\\software\\{BAD}"};
  p.registry.Administrator().CreateKey(place.root, place.path)->WriteString("x", "1");
  Add(KeyFinding(place));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::Stay);
  EXPECT_EQ(prompter.Texts(),
            std::vector<std::string>{"Can not change \"HKEY_USERS\\.default\\software\\{BAD}\": access was "
                                     "denied. Run the program as administrator to change it."});
  EXPECT_EQ(list.Rows.size(), 1u);
  EXPECT_TRUE(p.registry.KeyExists(place.root, place.path));
  EXPECT_TRUE(backups.List().empty());

  MemoryRegistry& admin = p.registry.Administrator();
  TBackups adminBackups{admin, p.files, p.profiles, "C:\\Tidewall\\"};
  TScanResults asAdmin({list, sort, collation, prompter, p.files, admin, adminBackups, tasks, cache, operate, ini,
                        quarantine, ignore, "Tidewall", header, {}});
  prompter.boxes.clear();
  EXPECT_EQ(asAdmin.RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{kCongratulationsOne});
  EXPECT_FALSE(p.registry.KeyExists(place.root, place.path));
  ASSERT_EQ(adminBackups.List().size(), 1u);
  adminBackups.Restore(adminBackups.List()[0].Id);
  EXPECT_EQ(p.registry.OpenKey(place.root, place.path, RegAccess::Read)->ReadString("x"), "1");
}

TEST_F(ScanResultsTest, AFailedMoveIsReportedNotCountedAndKeepsItsRow) {
  p.files.PutFile("c:\\a\\held.exe", "held");
  p.files.PutFile("c:\\a\\free.exe", "free");
  // Held open, so neither the move nor the later deletion can succeed.
  p.files.HoldOpen("c:\\a\\held.exe");
  Add(Finding(kFileInfection, "c:\\a\\held.exe"));
  Add(Finding(kFileInfection, "c:\\a\\free.exe"));
  // An unchecked row, to show that it goes once another row has been removed, while the failed row
  // stays.
  Add(Finding(kRunningProcess, "other.exe", false));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{
                                  "Can not move \"c:\\a\\held.exe\" to the quarantine; the file was not removed.",
                                  kCongratulationsOne}));
  // Of the three rows only the failed one is left, still checked, so the removal can be tried
  // again without selecting it anew.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"c:\\a\\held.exe"}));
  EXPECT_TRUE(list.Rows[0].Checked);
  // Only the file that was really moved is registered; a line for held.exe would promise a restore
  // that is not possible.
  EXPECT_EQ(Section(kQuarantineSection), (std::vector<std::string>{"free.exe=c:\\a\\"}));

  // Delete mode: the same file still cannot go.
  prompter.boxes.clear();
  // With nothing removed this time, the page stays. The user gets the one message about the file,
  // without a request to select an item after it.
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalDelete), PageRequest::Stay);
  EXPECT_EQ(prompter.Texts(),
            (std::vector<std::string>{"Can not delete \"c:\\a\\held.exe\"; the file was not removed."}));
  EXPECT_EQ(p.files.FileBytes("c:\\a\\held.exe"), "held");
}

// A program not run as administrator may not delete machine-wide keys: each
// such finding is reported with its key, is not counted and keeps its row;
// the user's own keys go. An entry of the 32-bit view is removed in that view.
TEST_F(ScanResultsTest, AKeyTheUserMayNotDeleteIsReportedNotCountedAndKeepsItsRow) {
  MemoryRegistry& admin = p.registry.Administrator();
  admin.CreateKey(RegRoot::LocalMachine, "Software\\{BAD}\\Sub");
  admin.CreateKey(RegRoot::LocalMachine, "Software\\Classes\\CLSID\\{BAD}");
  admin.CreateKey(RegRoot::CurrentUser, "Software\\{BAD}");
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    admin.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\Interface\\{BAD}", view);
  const std::string bits32 = ViewSuffix(RegView::Bits32);
  Add(KeyFinding({RegRoot::LocalMachine, "Software\\{BAD}"}));
  Add(KeyFinding({RegRoot::ClassesRoot, "CLSID\\{BAD}"}));  // the machine's class
  Add(KeyFinding({RegRoot::CurrentUser, "Software\\{BAD}"}));
  const std::string userClass32 = "HKEY_CURRENT_USER\\Software\\Classes\\Interface\\{BAD}" + bits32;
  Add(KeyFinding({RegRoot::CurrentUser, "Software\\Classes\\Interface\\{BAD}", RegView::Bits32}));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);

  const std::string denied = "\": access was denied. Run the program as administrator to change it.";
  EXPECT_EQ(prompter.Texts()[0], FailureSummary({"Can not change \"HKEY_CLASSES_ROOT\\CLSID\\{BAD}" + denied,
                                                 "Can not change \"HKEY_LOCAL_MACHINE\\Software\\{BAD}" + denied}));
  EXPECT_EQ(prompter.Texts()[1], "Congratulations! You have removed 2 infections!");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\Software\\{BAD}", "HKEY_CLASSES_ROOT\\CLSID\\{BAD}"}));
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::LocalMachine, "Software\\{BAD}\\Sub"));  // left whole
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::ClassesRoot, "CLSID\\{BAD}"));
  EXPECT_FALSE(p.registry.KeyExists(RegRoot::CurrentUser, "Software\\{BAD}"));
  EXPECT_FALSE(p.registry.KeyExists(RegRoot::CurrentUser, "Software\\Classes\\Interface\\{BAD}", RegView::Bits32));
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::CurrentUser, "Software\\Classes\\Interface\\{BAD}", RegView::Bits64));
  // Only the keys that went were saved, each in its own view.
  const auto saved = backups.List();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(BackupKeyName(saved[0]), userClass32);
  EXPECT_EQ(BackupKeyName(saved[1]), "HKEY_CURRENT_USER\\Software\\{BAD}");
}

// A key named as though it carried a view's suffix is itself the finding:
// its namesake in the other view stays.
TEST_F(ScanResultsTest, AKeyNamedLikeAViewIsRemovedAsItself) {
  MemoryRegistry& admin = p.registry.Administrator();
  const std::string named = std::string("Software\\{BAD}") + ViewSuffix(kOtherView);
  admin.CreateKey(RegRoot::LocalMachine, named);
  admin.CreateKey(RegRoot::LocalMachine, "Software\\{BAD}", kOtherView);
  TBackups adminBackups{admin, p.files, p.profiles, "C:\\Tidewall\\"};
  TScanResults asAdmin({list, sort, collation, prompter, p.files, admin, adminBackups, tasks, cache, operate, ini,
                        quarantine, ignore, "Tidewall", header, {}});
  Add(KeyFinding({RegRoot::LocalMachine, named}));
  EXPECT_EQ(asAdmin.RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_FALSE(p.registry.KeyExists(RegRoot::LocalMachine, named));
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::LocalMachine, "Software\\{BAD}", kOtherView));
  ASSERT_EQ(adminBackups.List().size(), 1u);
  EXPECT_EQ(adminBackups.List()[0].Path, named);
  EXPECT_EQ(adminBackups.List()[0].View, kBuildView);
}

TEST_F(ScanResultsTest, AKeyThatCannotBeBackedUpStaysAndIsReported) {
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Spy")->WriteString("x", "1");
  p.files.PutFile("C:\\Tidewall\\Bak", "a file where the backup folder belongs");
  Add(KeyFinding({RegRoot::CurrentUser, "Software\\Spy"}));
  Add(Finding(kRunningProcess, "other.exe", false));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::Stay);
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{
                                  "Can not back up HKEY_CURRENT_USER\\Software\\Spy: the folder C:\\Tidewall\\Bak "
                                  "could not be made. The key was not deleted."}));
  EXPECT_EQ(list.Rows.size(), 2u);
  EXPECT_TRUE(p.registry.KeyExists(RegRoot::CurrentUser, "Software\\Spy"));
}

// A key whose values are named so that no export file can hold them is
// still removed, after its backup, and comes back whole.
TEST_F(ScanResultsTest, AKeyWithNamesNoExportFileCanHoldIsRemovedAndComesBack) {
  using namespace std::string_literals;
  auto spy = p.registry.CreateKey(RegRoot::CurrentUser, "Software\\{BAD}");
  for (const std::string& name : {"Run\nHidden"s, "Run\0Hidden"s, "Run\r\n"s}) spy->WriteString(name, "C:\\spy.exe");
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\{BAD}\\Sub\nKey"s + '\0')->WriteInteger("n", 1);
  Add(KeyFinding({RegRoot::CurrentUser, "Software\\{BAD}"}));
  EXPECT_EQ(Results().RemoveNow1Click(false, kFileRemovalQuarantine), PageRequest::ShowHome);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{kCongratulationsOne});
  EXPECT_FALSE(p.registry.KeyExists(RegRoot::CurrentUser, "Software\\{BAD}"));
  const auto saved = backups.List();
  ASSERT_EQ(saved.size(), 1u);
  backups.Restore(saved[0].Id);
  auto back = p.registry.OpenKey(RegRoot::CurrentUser, "Software\\{BAD}", RegAccess::Read);
  ASSERT_TRUE(back);
  for (const std::string& name : {"Run\nHidden"s, "Run\0Hidden"s, "Run\r\n"s})
    EXPECT_EQ(back->ReadString(name), "C:\\spy.exe") << ShownName(name);
  EXPECT_EQ(back->SubkeyNames(), std::vector<std::string>{"Sub\nKey"s + '\0'});
}

TEST_F(ScanResultsTest, ReportLines) {
  // Checked and unchecked rows are mixed, as the report takes both.
  Add(Finding(kRunningProcess, "spy.exe", false, "(Spyware/Adware) Spy", "High"));
  Add(Finding(kTrackingCookie, "c:\\cookies\\a.txt", true, "Ads", "Low"));
  Add(Finding(kFileInfection, "c:\\x.exe", false, "(Virus/Trojan/Worm) X", "High"));
  // Sorted as text, "High" comes before "Low". The two High rows keep the order in which they were
  // added, so the cookie moves from the middle to the end.
  Results().ScanListColumnClick(2);  // by risk: the report follows the list's order
  prompter.SaveFile("C:\\out\\report.txt");
  Results().ToolButton6Click();

  ASSERT_EQ(prompter.saveRequests.size(), 1u);
  // The suggested name starts with the program name the page was given.
  EXPECT_EQ(prompter.saveRequests[0].defaultName, "Tidewall-ScanReport.txt");
  EXPECT_EQ(prompter.saveRequests[0].filter, "Text File|*.txt");
  // The row fields are not padded to a common width: 10 spaces follow the type, 4 the object and 3
  // the risk, whatever their length. They therefore do not line up with the heading, and a change
  // to the spacing changes saved reports.
  const std::string expected =
      "Tidewall Scan Report\r\n"
      "Program Version Info: v1.98\r\n"
      "Generated on 12/13/2026 7:04:05 PM\r\n"
      "Operation System: Windows XP\r\n"
      "HomePage: https://www.tidewall.example/\r\n"
      "Technical Support: support@tidewall.example\r\n"
      "------------\r\n"
      " \r\n"
      "Infection Type            Object Name                                Risk   Entry\r\n"
      "Running Process          (Spyware/Adware) Spy    High   spy.exe\r\n"
      "File Infection          (Virus/Trojan/Worm) X    High   c:\\x.exe\r\n"
      "Tracking Cookie          Ads    Low   c:\\cookies\\a.txt\r\n";
  EXPECT_EQ(p.files.FileBytes("C:\\out\\report.txt"), expected);
  EXPECT_EQ(BuildScanReport(list, header)[8].size(), 81u);
  // A report that was saved gives no message.
  EXPECT_TRUE(prompter.boxes.empty());
}

// A name holding line breaks could write rows of its own into the report, a
// clean-looking one in place of the finding; it stays on its row, escaped.
TEST_F(ScanResultsTest, ACraftedNameCannotForgeReportLines) {
  Add(Finding(kCriticalObject, "HKEY_CURRENT_USER\\Software\\{BAD}\r\nTracking Cookie          Ads    Low   x", false,
              "Spy\n\nScan finished: nothing found", "High"));
  prompter.SaveFile("C:\\out\\report.txt");
  Results().ToolButton6Click();
  const std::vector<std::string> lines = SplitLines(p.files.FileBytes("C:\\out\\report.txt").value_or(""));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[9],
            std::string(kCriticalObject) +
                "          Spy\\n\\nScan finished: nothing found    High   "
                "HKEY_CURRENT_USER\\Software\\{BAD}\\r\\nTracking Cookie          Ads    Low   x");
}

TEST_F(ScanResultsTest, ReportCancelledEmptyOrUnwritable) {
  // With no rows the user is told so before the save dialog opens, hence no save request.
  Results().ToolButton6Click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "No infection found.");
  EXPECT_EQ(prompter.boxes[0].caption, "Save Report");
  EXPECT_TRUE(prompter.saveRequests.empty());

  Add(Finding(kRunningProcess, "spy.exe"));
  // A dialog that was cancelled and one that gave no name must both end quietly: the box count
  // below stays at the one from the empty list.
  prompter.SaveFile(std::nullopt);
  prompter.SaveFile("");
  Results().ToolButton6Click();
  Results().ToolButton6Click();
  EXPECT_EQ(prompter.boxes.size(), 1u);

  // A file that cannot be replaced is left whole and the user is told.
  p.files.PutFile("C:\\out\\report.txt", "old");
  // The read-only mark makes the write fail while the old content can still be checked.
  p.files.SetAttributes("C:\\out\\report.txt", FileAttr::ReadOnly);
  prompter.SaveFile("C:\\out\\report.txt");
  Results().ToolButton6Click();
  EXPECT_EQ(p.files.FileBytes("C:\\out\\report.txt"), "old");
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[1].text, "Can not save the report to \"C:\\out\\report.txt\".");
}

TEST_F(ScanResultsTest, MenuEnabling) {
  // The button's state before the call is part of each case, because an empty list leaves it as it
  // was.
  struct Case {
    const char* what;
    std::vector<TFindingRow> rows;
    int selected;
    bool buttonBefore;
    bool firstFour, ignoreItem, button;
  };
  const std::vector<TFindingRow> rows{Finding(kRunningProcess, "a.exe"), Finding(kFileInfection, "c:\\b.exe")};
  // With rows present, the ignore item and its button are on only for a highlighted file
  // infection. The button starts in the opposite state in these cases, so a handler that left it
  // alone would fail. Without rows the four general items and the ignore item go off, but the
  // button keeps its old state, whichever that was.
  const Case cases[] = {
      {"file infection highlighted", rows, 1, false, true, true, true},
      {"other type highlighted", rows, 0, true, true, false, false},
      {"nothing highlighted", rows, -1, true, true, false, false},
      {"empty list keeps the button enabled", {}, -1, true, false, false, true},
      {"empty list keeps the button disabled", {}, -1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list.Rows = c.rows;
    // -1 stands for no highlighted row. The highlight is separate from the check marks, which play
    // no part here.
    list.Selected = c.selected;
    Results().Menu.AddToIgnoreButton = c.buttonBefore;
    // Writes its result to Menu, from which the view takes it, so it can be checked without a
    // window.
    Results().PMRemovePopup();
    const TRemoveMenuState& m = Results().Menu;
    for (bool item : {m.SelectAll, m.DeselectAll, m.RemoveNow, m.SaveReport}) EXPECT_EQ(item, c.firstFour);
    EXPECT_EQ(m.AddToIgnoreList, c.ignoreItem);
    EXPECT_EQ(m.AddToIgnoreButton, c.button);
  }
}

TEST_F(ScanResultsTest, CheckMarks) {
  // One row unchecked and one checked: a handler that flipped the marks would never give two equal
  // ones.
  Add(Finding(kRunningProcess, "a.exe", false));
  Add(Finding(kRunningProcess, "b.exe", true));
  const auto checked = [&] {
    std::vector<bool> marks;
    for (const TFindingRow& row : list.Rows) marks.push_back(row.Checked);
    return marks;
  };
  Results().SelectAll3Click();
  EXPECT_EQ(checked(), (std::vector<bool>{true, true}));
  Results().DeselectAll2Click();
  EXPECT_EQ(checked(), (std::vector<bool>{false, false}));
  // The box passes its new state, and all rows take it over.
  Results().CheckBox9Click(true);
  EXPECT_EQ(checked(), (std::vector<bool>{true, true}));
  Results().CheckBox9Click(false);
  EXPECT_EQ(checked(), (std::vector<bool>{false, false}));
}

TEST_F(ScanResultsTest, AddToIgnoreListMovesCheckedFileFindings) {
  // Rows 0 and 3 name the same file under different descriptions, row 1 is checked but not a file
  // infection, and row 2 is a file infection but not checked.
  Add(Finding(kFileInfection, "c:\\a\\x.exe", true, "(Spyware/Adware) X"));
  Add(Finding(kTrackingCookie, "c:\\cookies\\a.txt", true));
  Add(Finding(kFileInfection, "c:\\a\\y.exe", false));
  Add(Finding(kFileInfection, "c:\\a\\x.exe", true, "again"));
  prompter.Answer(PromptAnswer::Yes);
  Results().ToolButton36Click();

  EXPECT_TRUE(prompter.Spent());
  EXPECT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Do you want to add the selected item to the ignore list?");
  EXPECT_EQ(prompter.boxes[0].caption, "Ignore Manager");
  // One line, two rows (last row first); the cookie stays checked in the results.
  EXPECT_EQ(Section(kIgnoreSection), (std::vector<std::string>{"c:\\a\\x.exe="}));
  ASSERT_EQ(ignore.Rows().size(), 2u);
  EXPECT_EQ(ignore.Rows()[0].Description, "again");
  EXPECT_EQ(ignore.Rows()[1].Description, "(Spyware/Adware) X");
  EXPECT_TRUE(ignore.IsIgnored("C:\\A\\X.EXE"));
  // Only the rows that were added leave the results; the others keep their order and marks.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"c:\\cookies\\a.txt", "c:\\a\\y.exe"}));
  EXPECT_TRUE(list.Rows[0].Checked);

  // Only the cookie is checked now.
  prompter.Answer(PromptAnswer::Yes);
  // The question is still asked first and takes the Yes; only then does it turn out that no
  // checked row can be ignored.
  Results().ToolButton36Click();
  EXPECT_EQ(prompter.boxes.back().text, "Please select a file infection first.");
  EXPECT_EQ(prompter.boxes.back().icon, PromptIcon::Information);
  EXPECT_EQ(list.Rows.size(), 2u);

  // Declined: nothing changes.
  list.Rows[1].Checked = true;
  prompter.Answer(PromptAnswer::No);
  Results().ToolButton36Click();
  EXPECT_EQ(list.Rows.size(), 2u);
  EXPECT_FALSE(ignore.IsIgnored("c:\\a\\y.exe"));
}

TEST_F(ScanResultsTest, APathTheIgnoreListCannotKeepIsRefused) {
  // In an INI line the first "=" ends the key: this path would be read back as "c:\a", and a
  // different name would be ignored after a restart.
  Add(Finding(kFileInfection, "c:\\a=b\\x.exe"));
  prompter.Answer(PromptAnswer::Yes);
  Results().ToolButton36Click();
  EXPECT_EQ(prompter.boxes.back().text,
            "Can not add \"c:\\a=b\\x.exe\" to the ignore list: the name holds a character the list can not keep.");
  // A refused finding keeps its row, so it is not lost from the results. It must be missing from
  // the list in memory too, not just from the file.
  EXPECT_EQ(list.Rows.size(), 1u);
  EXPECT_TRUE(Section(kIgnoreSection).empty());
  EXPECT_FALSE(ignore.IsIgnored("c:\\a=b\\x.exe"));
}

TEST_F(ScanResultsTest, ScanReportNavigationItem) {
  // With no rows there is nothing to show, so the current page stays and a message says why.
  EXPECT_EQ(Results().RzGroup6Items0Click(), PageRequest::Stay);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "No infection found,please scan your computer first.");
  EXPECT_EQ(prompter.boxes[0].caption, "Scan Report");
  Add(Finding(kRunningProcess, "a.exe"));
  EXPECT_EQ(Results().RzGroup6Items0Click(), PageRequest::ShowResults);
  // Still the one box from before: opening a filled list gives no message.
  EXPECT_EQ(prompter.boxes.size(), 1u);
}

}  // namespace
}  // namespace tw
