// The scan against the real system under Wine: the adapters for windows and
// processes, the browser cache and folder listings, then whole scans through
// the scan page's window on a planted system.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/PathKey.h"
#include "common/Text.h"
#include "pagekit/Navigation.h"
#include "pagekit/UOperateProcess.h"
#include "platform/memory/MemoryEventLog.h"
#include "platform/win32/Win32System.h"
#include "routines/SystemFolders.h"
#include "scanner/QuarantineManagerPage_win.h"
#include "scanner/ScanDriverPage_win.h"
#include "scanner/ScanResultsPage_win.h"
#include "signatures/SignatureSet.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw::test {
namespace {

void MakeFolders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

void PutFile(const std::string& path, const std::string& bytes) {
  MakeFolders(path);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// A running copy of the window helper under another file name.
class RunningHelper {
 public:
  RunningHelper(const std::string& folder, const std::string& fileName, const std::string& title) {
    path_ = folder + fileName;
    MakeFolders(path_);
    EXPECT_TRUE(CopyFileA((ProgramFolder() + "tw_windowhelper.exe").c_str(), path_.c_str(), FALSE));
    std::string command = "\"" + path_ + "\" \"" + title + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcessA(path_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &info_));
    // Found once shown.
    for (int i = 0; i < 200 && !IsWindowVisible(window_); ++i) {
      Sleep(50);
      window_ = FindWindowA("TwHelperWindow", title.c_str());
    }
  }
  ~RunningHelper() {
    if (info_.hProcess) {
      TerminateProcess(info_.hProcess, 0);
      WaitForSingleObject(info_.hProcess, 5000);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
  }
  HWND Window() const { return window_; }
  const std::string& Path() const { return path_; }
  uint32_t ProcessId() const { return info_.dwProcessId; }
  uint32_t ThreadId() const { return info_.dwThreadId; }
  bool Ended() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

 private:
  std::string path_;
  PROCESS_INFORMATION info_{};
  HWND window_ = nullptr;
};

// A cache entry as the browser leaves one: the local file and its record.
std::string AddCacheEntry(const std::string& url, const char* extension, const std::string& bytes) {
  char local[MAX_PATH] = {};
  if (!CreateUrlCacheEntryA(url.c_str(), 0, extension, local, 0)) return "";
  {
    std::ofstream out(local, std::ios::binary);
    out << bytes;
  }
  FILETIME never{};
  if (!CommitUrlCacheEntryA(url.c_str(), local, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
    return "";
  return local;
}

std::vector<UrlCacheEntry> WalkCache(UrlCache& cache) {
  std::vector<UrlCacheEntry> entries;
  UrlCacheEntry entry;
  uint32_t error = 0;
  auto search = cache.FindFirst(entry, error);
  if (!search) return entries;
  int guard = 0;
  do {
    entries.push_back(entry);
  } while (search->Next(entry) == UrlCacheError::None && ++guard < 100000);
  return entries;
}

TEST(ScanAdaptersTest, WindowsAndProcessesAreListedAndEnded) {
  auto processes = CreateWin32Processes();
  RunningHelper helper(ScratchFolder() + "bin\\", "evilspy.exe", "Scan adapter window");
  ASSERT_TRUE(helper.Window());

  const auto windows = processes->TopLevelWindows();
  const auto window = std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) {
    return w.handle == reinterpret_cast<uintptr_t>(helper.Window());
  });
  ASSERT_NE(window, windows.end());
  EXPECT_EQ(window->title, "Scan adapter window");
  EXPECT_EQ(window->className, "TwHelperWindow");
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->processId, helper.ProcessId());
  EXPECT_EQ(window->threadId, helper.ThreadId());

  const auto snapshot = processes->Snapshot();
  const auto process = std::find_if(snapshot.begin(), snapshot.end(),
                                    [&](const ProcessEntry& p) { return p.processId == helper.ProcessId(); });
  ASSERT_NE(process, snapshot.end());
  EXPECT_TRUE(AsciiEqualsNoCase(process->exeFile, "evilspy.exe")) << process->exeFile;

  // The listed process ends through the handle it was checked on; another
  // copy of the same program, started later, stays.
  RunningHelper bystander(ScratchFolder() + "copy\\", "evilspy.exe", "Bystander window");
  ASSERT_TRUE(bystander.Window());
  const ProcessModules listed = processes->Modules(helper.ProcessId());
  ASSERT_NE(listed.creationTime, 0u);
  EXPECT_LE(listed.creationTime, processes->Modules(bystander.ProcessId()).creationTime);
  char systemDir[MAX_PATH] = {};
  GetSystemDirectoryA(systemDir, MAX_PATH);
  TListedProcess listedProcess(*processes, {helper.ProcessId(), listed.creationTime, listed.imagePath}, systemDir);
  ASSERT_EQ(listedProcess.State(), TListedState::Listed);
  EXPECT_TRUE(listedProcess.End());
  EXPECT_TRUE(helper.Ended());
  EXPECT_FALSE(bystander.Ended());
  EXPECT_EQ(processes->Open(0xFFFFFFF0u).access, ProcessAccess::Gone);
}

// Wine runs its service control manager as services.exe from the system
// folder, as Windows does: it is known by its path and never ended.
TEST(ScanAdaptersTest, WindowsOwnServiceControlManagerIsNeverEnded) {
  auto processes = CreateWin32Processes();
  const auto snapshot = processes->Snapshot();
  const auto services = std::find_if(snapshot.begin(), snapshot.end(), [](const ProcessEntry& p) {
    return AsciiEqualsNoCase(p.exeFile, "services.exe");
  });
  ASSERT_NE(services, snapshot.end());
  const ProcessModules listed = processes->Modules(services->processId);
  ASSERT_TRUE(listed.imagePath.has_value());
  char systemDir[MAX_PATH] = {};
  GetSystemDirectoryA(systemDir, MAX_PATH);
  TListedProcess process(*processes, {services->processId, listed.creationTime, listed.imagePath}, systemDir);
  EXPECT_EQ(process.State(), TListedState::StopsWindows) << *listed.imagePath;
  EXPECT_FALSE(process.End());
  EXPECT_EQ(processes->Modules(services->processId).access, ProcessAccess::Opened);
}

TEST(ScanAdaptersTest, OnlyTheProcessRunningTheGivenFileEndsByPath) {
  auto processes = CreateWin32Processes();
  // One program file name in two folders, as a worm hides beside a system file.
  const std::string root = ScratchFolder();
  RunningHelper system(root + "system32\\", "svchost.exe", "System host window");
  RunningHelper worm(root + "system32\\wins\\", "svchost.exe", "Worm host window");
  ASSERT_TRUE(system.Window() && worm.Window());

  const OpenedProcess opened = processes->Open(worm.ProcessId());
  ASSERT_TRUE(opened.handle);
  const auto image = opened.handle->ImagePath();
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(SamePath(*image, worm.Path())) << *image;

  TOperateProcess operate(*processes);
  EXPECT_TRUE(operate.KillProcessByPath(AsciiLower(worm.Path())));
  EXPECT_TRUE(worm.Ended());
  EXPECT_FALSE(system.Ended());
}

TEST(ScanAdaptersTest, CacheEntriesAreWalkedFoundAndDeleted) {
  auto cache = CreateWin32UrlCache();
  const std::string url = "http://adapter.example.net/track.txt";
  const std::string local = AddCacheEntry(url, "txt", "id=1");
  ASSERT_FALSE(local.empty());
  const auto has = [&](const std::vector<UrlCacheEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [&](const UrlCacheEntry& e) {
      return e.sourceUrl == url && e.localFileName && AsciiEqualsNoCase(*e.localFileName, local);
    });
  };
  EXPECT_TRUE(has(WalkCache(*cache)));
  EXPECT_TRUE(cache->HasEntry(url));
  EXPECT_TRUE(cache->DeleteEntry(url));
  EXPECT_FALSE(has(WalkCache(*cache)));
  EXPECT_FALSE(cache->HasEntry(url));
  EXPECT_FALSE(cache->DeleteEntry(url));
  EXPECT_FALSE(cache->DeleteEntry(std::string("http://a\0b", 10)));
  EXPECT_FALSE(cache->HasEntry(std::string("http://a\0b", 10)));
}

TEST(ScanAdaptersTest, FolderListingsComeOneEntryAtATime) {
  auto searcher = CreateWin32FileSearcher();
  const std::string folder = ScratchFolder();
  PutFile(folder + "a.txt", "12345");
  PutFile(folder + "sub\\b.txt", "");
  PutFile(folder + "h.dat", "x");
  SetFileAttributesA((folder + "h.dat").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  auto search = searcher->Open(folder + "*.*");
  ASSERT_TRUE(search);
  std::map<std::string, FileEntry> seen;
  FileEntry entry;
  while (search->Next(entry)) seen[entry.name] = entry;
  EXPECT_EQ(seen.size(), 5u);  // ".", "..", a.txt, h.dat, sub
  EXPECT_EQ(seen["a.txt"].size, 5u);
  EXPECT_TRUE(seen["sub"].attributes & FileAttr::Directory);
  EXPECT_TRUE(seen["h.dat"].attributes & FileAttr::Hidden);
  EXPECT_FALSE(searcher->Open(folder + "missing\\*.*"));

  // A folder deeper than the old 260-character limit is listed all the same.
  auto files = CreateWin32FileSystem();
  std::string deep = folder;
  for (int i = 0; i < 7; ++i) {
    deep += std::string(40, static_cast<char>('a' + i)) + "\\";
    ASSERT_TRUE(files->CreateFolder(deep));
  }
  files->WriteLines(deep + "deepspy.exe", {"deep"});
  ASSERT_GT(deep.size(), 270u);
  auto deepSearch = searcher->Open(deep + "*.*");
  ASSERT_TRUE(deepSearch);
  std::set<std::string> names;
  while (deepSearch->Next(entry)) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "deepspy.exe"}));
}

// ---- Whole scans through the page's window ----

// The real folder listings, each entry after a pause when asked: a walk that
// takes long enough for a click on "Skip Scan" to land in the middle of it.
class PacedSearcher final : public FileSearcher {
 public:
  std::unique_ptr<FileSearch> Open(const std::string& mask) override {
    std::unique_ptr<FileSearch> search = real_->Open(mask);
    if (!search || pauseMilliseconds == 0) return search;
    return std::make_unique<Paced>(std::move(search), pauseMilliseconds);
  }
  DWORD pauseMilliseconds = 0;

 private:
  class Paced final : public FileSearch {
   public:
    Paced(std::unique_ptr<FileSearch> inner, DWORD pause) : inner_(std::move(inner)), pause_(pause) {}
    bool Next(FileEntry& entry) override {
      Sleep(pause_);
      return inner_->Next(entry);
    }

   private:
    std::unique_ptr<FileSearch> inner_;
    DWORD pause_;
  };
  std::unique_ptr<FileSearcher> real_ = CreateWin32FileSearcher();
};

constexpr char kHijackId[] = "{7E1D2C3B-5A49-4F6E-9D8C-0B1A2F3E4D5C}";

class ScanDriverPageTest : public RealAppTest {
 protected:
  void SetUp() override {
    appPath = app + "app\\";
    SignatureSet signatures;
    signatures.ProcessDb = {"evilspy.exe=#Evil Spy", "keylog.dll=$Key Logger", "ok.exe=@Fine", "deepspy.exe=#Deep Spy"};
    signatures.HijackDb = {"{00000000-0000-0000-0000-000000000000}=Nothing here", std::string(kHijackId) + "=Hijack Bar"};
    signatures.SiteDb = {"ads.example=Ads Network"};
    CreatePage(signatures);
  }
  // The context and the page over these signatures.
  void CreatePage(const SignatureSet& signatures) {
    page.reset();
    scanContext = std::make_unique<TAppContext>(win32.Get().With(pacedSearcher).With(nullptr).With(events), prompter,
                                                DefaultLinkSettings(), appPath);
    scanContext->Signatures = signatures;
    scanContext->IndexSignatures();
    page = PlacePage<TScanDriverPage>(*scanContext, kScanPage);
  }
  void TearDown() override { page.reset(); }

  void Click(int id) {
    SendMessageA(page->Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(page->Control(id)));
  }
  std::string Text(int id) { return WindowText(page->Control(id)); }
  int ResultsShown() const {
    return static_cast<int>(std::count(frame.shown.begin(), frame.shown.end(), kScanResultsPage));
  }
  void Ignore(const std::string& path) { scanContext->IgnoreList.AddRow(path, "(Unknown)"); }
  std::multiset<std::pair<std::string, std::string>> Findings() const {
    std::multiset<std::pair<std::string, std::string>> found;
    for (const TFindingRow& row : scanContext->ScanList.Rows) found.emplace(row.InfectionType, row.InfectionEntry);
    return found;
  }

  std::unique_ptr<Registry> registry = CreateWin32Registry();
  PacedSearcher pacedSearcher;
  // What the scans leave in the event log.
  MemoryEventLog events;
  std::string appPath;
  // The scan's own context, not the fixture's: it lists folders through the
  // paced searcher and is made again for each set of signatures.
  std::unique_ptr<TAppContext> scanContext;
  std::unique_ptr<TScanDriverPage> page;
};

TEST_F(ScanDriverPageTest, FullScanFindsEveryPlantedTrace) {
  const std::string root = ScratchFolder();
  // A running program under a listed spyware name.
  RunningHelper spy(root + "bin\\", "evilspy.exe", "Planted spyware window");
  ASSERT_TRUE(spy.Window());
  // Registry keys of a listed class identifier in two of the ten places, and
  // a 32-bit browser add-on's in the view 64-bit Windows keeps for it.
  ASSERT_TRUE(registry->CreateKey(RegRoot::CurrentUser, std::string("Software\\") + kHijackId));
  ASSERT_TRUE(registry->CreateKey(RegRoot::LocalMachine, std::string("Software\\Classes\\CLSID\\") + kHijackId));
  const std::string extensions = "Software\\Microsoft\\Internet Explorer\\Extensions\\";
  ASSERT_TRUE(registry->CreateKey(RegRoot::LocalMachine, extensions + kHijackId, RegView::Bits32));
  // A tracking cookie and two cache entries from a listed site.
  const std::string cookies = GetCookieFolder(*registry);
  ASSERT_FALSE(cookies.empty());
  const std::string cookie = cookies + "\\tester@ads.example[1].txt";
  PutFile(cookie, "id\n42\nwww.ads.example/\n1536\n*\n");
  const std::string textUrl = "http://www.ads.example/counter.txt";
  const std::string scriptUrl = "http://www.ads.example/track.js";
  ASSERT_FALSE(AddCacheEntry(textUrl, "txt", "1").empty());
  ASSERT_FALSE(AddCacheEntry(scriptUrl, "js", "var x;").empty());
  // A folder of listed file names: one ignored, one inside the quarantine.
  PutFile(root + "data\\keylog.dll", "MZ");
  PutFile(root + "data\\sub\\evilspy.exe", "MZ");
  PutFile(root + "data\\ok.exe", "MZ");
  PutFile(root + "data\\kept\\keylog.dll", "MZ");
  Ignore(root + "data\\kept\\keylog.dll");
  PutFile(appPath + "Quarantine\\keylog.dll", "MZ");

  prompter.Folder(root.substr(0, root.size() - 1));
  Click(IDC_RB1);  // "Full Scan": asks for the folder
  ASSERT_TRUE(prompter.Spent());
  EXPECT_EQ(Text(IDC_CheckBox6), "File Scanner (" + root.substr(0, root.size() - 1) + ")");
  Click(IDC_Button5);
  EXPECT_FALSE(IsWindowVisible(page->Control(IDC_Button5)));  // "Skip Scan" covers it while the walk runs
  ASSERT_TRUE(PumpUntil([&] { return ResultsShown() > 0; }));

  const auto found = Findings();
  const std::multiset<std::pair<std::string, std::string>> expected = {
      {"Critical Object", std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kHijackId},
      {"Critical Object", std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\") + kHijackId},
      {"Critical Object", std::string("HKEY_CURRENT_USER\\Software\\") + kHijackId},
      {"Critical Object", "HKEY_LOCAL_MACHINE\\" + extensions + kHijackId + " (32-bit view)"},
      {"Tracking Cookie", cookie},
      {"Cache Tracking Cookie", textUrl},
      {"File From Restricted Site", scriptUrl},
      {"File Infection", root + "bin\\evilspy.exe"},
      {"File Infection", root + "data\\keylog.dll"},
      {"File Infection", root + "data\\sub\\evilspy.exe"},
  };
  for (const auto& finding : expected) EXPECT_EQ(found.count(finding), 1u) << finding.first << " " << finding.second;
  // One row per top-level window of the running program.
  EXPECT_GE(found.count({"Running Process", "evilspy.exe"}), 1u);
  EXPECT_EQ(found.size(), expected.size() + found.count({"Running Process", "evilspy.exe"}));

  // The scan's one entry in the event log, a finding a line.
  const auto entries = events.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].eventId, static_cast<uint32_t>(kScanEvent));
  EXPECT_EQ(entries[0].level, EventLevel::Warning);
  EXPECT_EQ(entries[0].strings.at(0), "Tidewall's full scan of " + root.substr(0, root.size() - 1) + " found " +
                                          std::to_string(found.size()) + " items.");
  EXPECT_NE(entries[0].strings.at(1).find("File Infection (High): (Spyware/Adware) Evil Spy, " + root +
                                          "data\\sub\\evilspy.exe"),
            std::string::npos)
      << entries[0].strings.at(1);

  // Ready for the next scan.
  EXPECT_EQ(ResultsShown(), 1);
  EXPECT_EQ(frame.navigation, (std::vector<bool>{false, true}));
  EXPECT_TRUE(IsWindowVisible(page->Control(IDC_Button5)));
  EXPECT_FALSE(IsWindowVisible(page->Control(IDC_Button6)));
  EXPECT_EQ(SendMessageA(page->Control(IDC_RB3), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Text(IDC_LPro), "0");
  EXPECT_EQ(Text(IDC_TL), "0%");
}

// With the shipped signature archive, a clean system (a fresh Wine prefix)
// gives no finding at all, even when every file of the Windows folder is
// classified: no false positives among the system's own files.
TEST_F(ScanDriverPageTest, CleanSystemGivesNoFindingsWithTheShippedSignatures) {
  SignatureTable mainDb;
  SignatureSet signatures;
  LoadSignatureSet(ProgramFolder() + "Ref.dbd", signatures, mainDb);
  ASSERT_GT(signatures.ProcessDb.size(), 100u);
  CreatePage(signatures);

  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  prompter.Folder(std::string(windows));
  Click(IDC_RB1);  // "Full Scan": the four quick stages and the Windows folder
  Click(IDC_Button5);
  ASSERT_TRUE(PumpUntil([&] { return ResultsShown() > 0; }, 300000));
  for (const TFindingRow& row : scanContext->ScanList.Rows)
    ADD_FAILURE() << row.InfectionType << " | " << row.ObjectName << " | " << row.InfectionEntry;
  EXPECT_TRUE(scanContext->ScanList.Rows.empty());
  ASSERT_EQ(events.Entries().size(), 1u);
  EXPECT_EQ(events.Entries()[0].level, EventLevel::Information);
}

// A script the browser cached from a host the shipped tables know as harmful
// is reported with what kind of site it came from; a cached page of a widely
// used site is not.
TEST_F(ScanDriverPageTest, ShippedSignaturesReportAScriptFromAHarmfulSite) {
  SignatureTable mainDb;
  SignatureSet signatures;
  LoadSignatureSet(ProgramFolder() + "Ref.dbd", signatures, mainDb);
  // A build made without the badware list (allowed outside CI) has no such host.
  if (std::none_of(signatures.SiteDb.begin(), signatures.SiteDb.end(),
                   [](const std::string& line) { return line.rfind("flexytalk.net=", 0) == 0; }))
    GTEST_SKIP() << "this Ref.dbd was built without the badware list";
  CreatePage(signatures);
  const std::string harmful = "http://flexytalk.net/setup-helper.js";
  const std::string everyday = "http://www.libreoffice.org/download.js";
  // The entries leave the cache whatever the checks below decide.
  struct Entries {
    UrlCache& cache;
    std::vector<std::string> urls;
    ~Entries() {
      for (const std::string& url : urls) cache.DeleteEntry(url);
    }
  } entries{scanContext->urlCache, {harmful, everyday}};
  ASSERT_FALSE(AddCacheEntry(harmful, "js", "var a;").empty());
  ASSERT_FALSE(AddCacheEntry(everyday, "js", "var b;").empty());

  Click(IDC_RB2);  // "Custom Scan": nothing checked
  Click(IDC_CheckBox5);  // the browser activity stage alone
  Click(IDC_Button5);
  ASSERT_TRUE(PumpUntil([&] { return ResultsShown() > 0; }));

  ASSERT_EQ(scanContext->ScanList.Rows.size(), 1u);
  const TFindingRow& row = scanContext->ScanList.Rows[0];
  EXPECT_EQ(row.InfectionType, "File From Restricted Site");
  EXPECT_EQ(row.ObjectName, "Adware download site (Badware risks list)");
  EXPECT_EQ(row.InfectionEntry, harmful);
}

TEST_F(ScanDriverPageTest, SkipScanStopsTheFileWalkAndCompletesOnce) {
  const std::string root = ScratchFolder();
  // Forty folders of twenty files, the first of each a listed name.
  for (int folder = 0; folder < 40; ++folder) {
    for (int file = 0; file < 20; ++file) {
      std::string path = root;
      path.append("f").append(std::to_string(folder)).append("\\");
      if (file == 0)
        path.append("keylog.dll");
      else
        path.append("n").append(std::to_string(file)).append(".txt");
      PutFile(path, "");
    }
  }
  // About four seconds for the whole walk: long enough for a busy machine's
  // window to show the first batch and skip well before the end.
  pacedSearcher.pauseMilliseconds = 5;
  prompter.Folder(root);
  Click(IDC_RB2);  // "Custom Scan": nothing checked
  Click(IDC_CheckBox6);
  Click(IDC_Button5);
  // Until the first batch of files shows: the walk is under way.
  ASSERT_TRUE(PumpUntil([&] { return Text(IDC_LPro) != "0"; }, 20000));
  ASSERT_EQ(ResultsShown(), 0);
  Click(IDC_Button6);
  EXPECT_EQ(ResultsShown(), 1);
  EXPECT_LT(scanContext->ScanList.Rows.size(), 40u);
  test::Pump(300);
  EXPECT_EQ(ResultsShown(), 1);
  EXPECT_FALSE(page->Driver().FileScanRunning());
  EXPECT_TRUE(IsWindowVisible(page->Control(IDC_Button5)));
}

// ---- The whole round: scan, report, remove with quarantine, restore ----

TEST_F(ScanDriverPageTest, ScanThenReportRemoveIntoQuarantineAndRestore) {
  const std::string root = ScratchFolder();
  RunningHelper spy(root + "bin\\", "evilspy.exe", "Planted spyware to remove");
  ASSERT_TRUE(spy.Window());
  ASSERT_TRUE(registry->CreateKey(RegRoot::CurrentUser, std::string("Software\\") + kHijackId + "\\Sub"));
  ASSERT_TRUE(registry->CreateKey(RegRoot::LocalMachine, std::string("Software\\") + kHijackId, RegView::Bits32));
  const std::string cookie = GetCookieFolder(*registry) + "\\tester@ads.example[2].txt";
  PutFile(cookie, "id\n7\nwww.ads.example/\n1536\n*\n");
  const std::string url = "http://www.ads.example/remove-me.txt";
  ASSERT_FALSE(AddCacheEntry(url, "txt", "1").empty());
  PutFile(root + "data\\keylog.dll", "planted");
  // A file of that name is already in the quarantine: both must be kept.
  PutFile(appPath + "Quarantine\\keylog.dll", "quarantined before");
  // One deeper than the old 260-character limit is found, quarantined and
  // restored like any other.
  FileSystem& files = scanContext->platform.files;
  std::string deepFile = root + "deep\\";
  ASSERT_TRUE(files.CreateFolder(deepFile));
  for (int i = 0; i < 7; ++i) {
    deepFile += std::string(40, static_cast<char>('a' + i)) + "\\";
    ASSERT_TRUE(files.CreateFolder(deepFile));
  }
  deepFile += "deepspy.exe";
  ASSERT_GT(deepFile.size(), 300u);
  files.WriteLines(deepFile, {"deep"});

  prompter.Folder(root.substr(0, root.size() - 1));
  Click(IDC_RB1);
  Click(IDC_Button5);
  ASSERT_TRUE(PumpUntil([&] { return ResultsShown() > 0; }));
  ASSERT_GE(scanContext->ScanList.Rows.size(), 6u);
  EXPECT_EQ(Findings().count({"File Infection", deepFile}), 1u);

  TScanList& scanList = scanContext->ScanList;
  // Another copy of the program, started after the scan, is no finding of it.
  RunningHelper later(root + "later\\", "evilspy.exe", "Started after the scan");
  ASSERT_TRUE(later.Window());
  // The result pages over the same context, on the same frame.
  scanContext->Options.SetChecked(Preference::ReConfirm, true);
  scanContext->ReportHeader = {"v1.98", "", "Windows 7", "https://www.tidewall.example/", "support@tidewall.example"};
  TScanResultsPage results(*scanContext, frame, kScanResultsPage);
  TQuarantineManagerPage quarantinePage(*scanContext, frame, kQuarantinePage);
  frame.Place(results);
  results.Shown();
  HWND bar = results.ToolBar();
  const auto click = [](HWND toolBar, int index) { test::PressToolButton(toolBar, index); };

  // The report: the header, then one line per row in the list's order.
  prompter.SaveFile(root + "report.txt");
  click(bar, 1);
  std::ifstream report(root + "report.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(report)), {});
  EXPECT_EQ(text.substr(0, 22), "Tidewall Scan Report\r\n");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 9 + scanList.Rows.size());
  EXPECT_NE(text.find("\r\nFile Infection          (Virus/Trojan/Worm) Key Logger    High   " +
                      root + "data\\keylog.dll\r\n"),
            std::string::npos);

  // Select all, remove, confirm.
  SendMessageA(results.CheckBox9(), BM_CLICK, 0, 0);
  const size_t rows = scanList.Rows.size();
  prompter.Answer(PromptAnswer::Yes);
  click(bar, 0);
  EXPECT_EQ(prompter.boxes.back().text, "Congratulations! You have removed " + std::to_string(rows) + " infections!");
  EXPECT_TRUE(scanContext->ScanList.Rows.empty());

  EXPECT_TRUE(PumpUntil([&] { return spy.Ended(); }, 10000)) << "the planted program still runs";
  EXPECT_FALSE(later.Ended());
  EXPECT_FALSE(registry->KeyExists(RegRoot::CurrentUser, std::string("Software\\") + kHijackId));
  EXPECT_FALSE(registry->KeyExists(RegRoot::LocalMachine, std::string("Software\\") + kHijackId, RegView::Bits32));
  const std::vector<UrlCacheEntry> cached = WalkCache(scanContext->urlCache);
  EXPECT_TRUE(std::none_of(cached.begin(), cached.end(), [&](const UrlCacheEntry& entry) { return entry.sourceUrl == url; }));
  const std::string quarantine = appPath + "Quarantine\\";
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string((std::istreambuf_iterator<char>(in)), {}) : std::string("<missing>");
  };
  EXPECT_EQ(read(quarantine + "keylog.dll"), "quarantined before");
  EXPECT_EQ(read(quarantine + "keylog(2).dll"), "planted");
  EXPECT_EQ(read(root + "data\\keylog.dll"), "<missing>");
  EXPECT_FALSE(files.Attributes(deepFile));
  EXPECT_EQ(read(quarantine + "deepspy.exe"), "deep\r\n");
  EXPECT_EQ(read(cookie), "<missing>");
  const auto lines0 = scanContext->MyIni.ReadSectionValues(kQuarantineSection);
  EXPECT_NE(std::find(lines0.begin(), lines0.end(), "keylog(2).dll=" + root + "data\\keylog.dll"),
            lines0.end());

  // Restore the planted file from the Quarantine Manager.
  frame.Place(quarantinePage);
  quarantinePage.Refresh();
  HWND quaList = quarantinePage.QuaList();
  int row = -1;
  for (int i = 0; i < ListView_GetItemCount(quaList); ++i) {
    char name[MAX_PATH] = {};
    ListView_GetItemText(quaList, i, 0, name, sizeof name);
    if (std::string(name) == "keylog(2).dll") row = i;
    if (std::string(name) == "deepspy.exe") test::CheckListRow(quaList, i, TRUE);
  }
  ASSERT_GE(row, 0);
  test::CheckListRow(quaList, row, TRUE);
  click(quarantinePage.ToolBar(), 0);
  EXPECT_EQ(read(root + "data\\keylog.dll"), "planted");
  const auto lines1 = scanContext->MyIni.ReadSectionValues(kQuarantineSection);
  EXPECT_EQ(lines1.size(), lines0.size() - 2);
  EXPECT_EQ(files.ReadLines(deepFile), std::vector<std::string>{"deep"});
}

}  // namespace
}  // namespace tw::test
