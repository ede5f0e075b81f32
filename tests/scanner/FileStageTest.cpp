// The file stage on its worker thread, and the hand-over it uses to reach the
// user-interface thread (here: the test's thread).
#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "scanner/FileStage.h"
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

TEST(HandOverTest, WorkerCallsRunOnTheServingThreadAndFailuresComeBack) {
  THandOver handOver;
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<bool> ended{false};
  std::vector<std::thread::id> ranOn;
  std::vector<int> order;
  bool failureSeen = false;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) handOver.Send([&] { ranOn.push_back(std::this_thread::get_id()); });
    handOver.Post([&] { order.push_back(1); });
    handOver.Post([] { throw std::runtime_error("dropped"); });
    handOver.Post([&] { order.push_back(2); });
    handOver.Send([&] { order.push_back(3); });  // after everything posted before it
    try {
      handOver.Send([] { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error&) {
      failureSeen = true;
    }
    ended = true;
    handOver.Signal();
  });
  handOver.ServeUntil([&] { return ended.load(); });
  worker.join();
  EXPECT_EQ(ranOn, (std::vector<std::thread::id>(3, ui)));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(failureSeen);
}

// Stops the walk at one entry until a condition holds, so a test can click
// "Skip Scan" while the worker is at a known place.
class GatedSearcher final : public FileSearcher {
 public:
  explicit GatedSearcher(FileSearcher& inner) : inner_(inner) {}
  std::unique_ptr<FileSearch> Open(const std::string& mask) override {
    std::unique_ptr<FileSearch> search = inner_.Open(mask);
    return search ? std::make_unique<Gated>(std::move(search), *this) : nullptr;
  }

  int gateAt = 0;  // the Next call (counted from 1 over the walk) that waits
  std::function<bool()> release;
  std::atomic<bool> reached{false};

 private:
  class Gated final : public FileSearch {
   public:
    Gated(std::unique_ptr<FileSearch> inner, GatedSearcher& owner) : inner_(std::move(inner)), owner_(owner) {}
    bool Next(FileEntry& entry) override {
      if (++owner_.calls_ == owner_.gateAt) {
        owner_.reached = true;
        while (!owner_.release()) std::this_thread::sleep_for(1ms);
      }
      return inner_->Next(entry);
    }

   private:
    std::unique_ptr<FileSearch> inner_;
    GatedSearcher& owner_;
  };
  FileSearcher& inner_;
  std::atomic<int> calls_{0};
};

// Every folder lists a sub-folder "loop" that leads back to itself, and one file.
class LoopingSearcher final : public FileSearcher {
 public:
  explicit LoopingSearcher(uint32_t loopAttributes) : loopAttributes_(loopAttributes) {}
  std::unique_ptr<FileSearch> Open(const std::string&) override {
    return std::make_unique<ListedFileSearch>(
        std::vector<FileEntry>{{"loop", loopAttributes_, 0}, {"spy.exe", 0x20, 10}});
  }

 private:
  uint32_t loopAttributes_;
};

// Lists each folder in the order `order` puts its entries in, after a pause
// that `pause` gives each folder, and records how many folders were being
// opened at once: a walk over it shows whether the findings follow the
// listings whatever the timing.
class PacedSearcher final : public FileSearcher {
 public:
  explicit PacedSearcher(FileSystem& files) : files_(files) {}
  std::unique_ptr<FileSearch> Open(const std::string& mask) override {
    std::vector<FileEntry> entries = files_.FindFiles(mask);
    if (entries.empty()) return nullptr;
    if (order) order(entries);
    {
      std::lock_guard lock(mutex_);
      mostAtOnce_ = std::max(mostAtOnce_, ++opening_);
    }
    if (pause) std::this_thread::sleep_for(pause(mask));
    {
      std::lock_guard lock(mutex_);
      --opening_;
    }
    return std::make_unique<ListedFileSearch>(std::move(entries));
  }
  int MostAtOnce() {
    std::lock_guard lock(mutex_);
    return mostAtOnce_;
  }

  std::function<void(std::vector<FileEntry>&)> order;
  std::function<std::chrono::microseconds(const std::string& mask)> pause;

 private:
  FileSystem& files_;
  std::mutex mutex_;
  int opening_ = 0;
  int mostAtOnce_ = 0;
};

class FileStageTest : public ScanFixture {
 protected:
  void SetUp() override {
    signatures.ProcessDb = {"spy.exe=#Spy Thing", "vir.dll=$Worm", "ok.exe=@Host", "tool.exe=%Tool"};
  }
  // The walkers of the scans the test runs (the driver is made later, so
  // that a test can choose its searcher first).
  int walkers = 1;
  // The driver, walking with this many walkers.
  TScanDriver& Walkers(int threads) {
    Driver().FileScanThreads = threads;
    return Driver();
  }
  void Put(const std::string& path) { ASSERT_TRUE(p.files.PutFile(path, "MZ")); }
  void PlantTree() {
    Put("C:\\Data\\Spy.exe");
    Put("C:\\Data\\tool.exe");
    Put("C:\\Data\\sub\\ok.exe");
    Put("C:\\Data\\sub\\vir.dll");
    Put("C:\\Data\\hidden\\spy.exe");
    p.files.SetAttributes("C:\\Data\\hidden\\spy.exe", FileAttr::Hidden | FileAttr::System);
    Put("C:\\Data\\ign\\SPY.EXE");
    frame.ignored.insert("c:\\data\\ign\\spy.exe");
    Put("C:\\Tidewall\\Quarantine\\spy.exe");
  }
  void ScanFolder(const std::string& folder) {
    Walkers(walkers);
    OnlyStages({kFileStage}, folder);
    Scan();
  }
  // A tree of folders within folders, with files before, between and after
  // the sub-folders, some folders empty and some listed ones among the files.
  // Returns how many listed files it put outside the quarantine.
  size_t PlantDeepTree() {
    size_t listed = 1;  // zz\spy.exe
    for (int a = 0; a < 6; ++a)
      for (int b = 0; b < 5; ++b)
        for (int c = 0; c < (a + b) % 4; ++c) {
          const std::string folder = "C:\\Deep\\a" + std::to_string(a) + "\\b" + std::to_string(b) + "\\c" +
                                     std::to_string(c) + "\\";
          for (int f = 0; f < 6; ++f) {
            const bool spy = f == (a * b + c) % 6;
            listed += spy || f == 5;
            std::string name = spy ? "spy.exe" : "vir.dll";
            if (!spy && f < 5) name.assign("f").append(std::to_string(f)).append(".txt");
            Put(folder + name);
          }
          Put("C:\\Deep\\a" + std::to_string(a) + "\\b" + std::to_string(b) + ".exe");
        }
    for (int a = 0; a < 6; ++a) Put("C:\\Deep\\a" + std::to_string(a) + "\\m\\tool.exe");
    EXPECT_TRUE(p.files.CreateFolder("C:\\Deep\\empty"));
    Put("C:\\Deep\\a0.exe");
    Put("C:\\Deep\\zz\\spy.exe");
    Put("C:\\Tidewall\\Quarantine\\in\\spy.exe");
    return listed;
  }
};

// The same tests for one walker and for several.
class FileStageWalkersTest : public FileStageTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    FileStageTest::SetUp();
    walkers = GetParam();
  }
};

INSTANTIATE_TEST_SUITE_P(Walkers, FileStageWalkersTest, ::testing::Values(1, 4), ::testing::PrintToStringParamName());

TEST_P(FileStageWalkersTest, ReportsListedFilesOutsideTheQuarantineAndTheIgnoreList) {
  PlantTree();
  ScanFolder("C:\\");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\Data\\hidden\\spy.exe", "C:\\Data\\Spy.exe",
                                                 "C:\\Data\\sub\\vir.dll"}));
  const TFindingRow& row = results.Rows[2];
  EXPECT_EQ(row.InfectionType, "File Infection");
  EXPECT_EQ(row.ObjectName, "(Virus/Trojan/Worm) Worm");
  EXPECT_EQ(row.Risk, "High");
  EXPECT_EQ(row.ImageIndex, 40);
  EXPECT_EQ(results.Rows[0].ObjectName, "(Spyware/Adware) Spy Thing");

  const Shown& last = LastBeforeCompletion();
  EXPECT_EQ(last.processed, "7");  // quarantined and ignored files count too
  EXPECT_EQ(last.found, "3");
  EXPECT_EQ(last.totalMax, 107);  // the total bar grows with every file
  EXPECT_EQ(last.total, 7);
  EXPECT_EQ(last.percent, "6%");
  EXPECT_EQ(last.current, 1);  // back to 0 at each folder
  EXPECT_EQ(last.entry, "c:\\tidewall\\quarantine\\spy.exe");

  EXPECT_EQ(frame.resultsShown, 1);
  EXPECT_FALSE(Driver().Scanning());
  Driver().Button6Click();  // after the completion: nothing more happens
  EXPECT_EQ(frame.resultsShown, 1);
  EXPECT_EQ(results.Rows.size(), 3u);
}

// The quarantine folder is compared as Windows compares paths: any letter
// case, whole names only. (The drive tells names apart by case only so that
// the spellings can stand side by side.)
TEST_P(FileStageWalkersTest, NothingInTheQuarantineFolderIsClassifiedWhateverItsSpelling) {
  p.files.SetCaseSensitive("C:\\");
  const struct {
    const char* path;
    bool classified;
  } cases[] = {
      {"C:\\Tidewall\\Quarantine\\spy.exe", false},
      {"C:\\Tidewall\\Quarantine\\deep\\spy.exe", false},
      {"C:\\TIDEWALL\\QUARANTINE\\spy.exe", false},
      {"C:\\tidewall\\quarantine\\deep\\spy.exe", false},
      {"C:\\Tidewall\\Quarantine2\\spy.exe", true},
      {"C:\\Tidewall\\Quarantine.old\\spy.exe", true},
      {"C:\\Tidewall\\spy.exe", true},
      {"C:\\Other\\Quarantine\\spy.exe", true},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    Put(c.path);
    if (c.classified) expected.push_back(c.path);
  }
  ScanFolder("C:\\");
  std::vector<std::string> found = Entries();
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

// In a case-sensitive folder two names differing only in case are two
// files, and only its own spelling reaches each: a finding keeps the path as
// listed, while the tables and the ignore list still match without case.
TEST_P(FileStageWalkersTest, FindingsKeepTheLetterCaseTheWalkSaw) {
  p.files.SetCaseSensitive("C:\\Data\\Mixed");
  for (const char* name : {"Spy.exe", "spy.exe", "SPY.EXE"})
    ASSERT_TRUE(p.files.PutFile(std::string("C:\\Data\\Mixed\\") + name, name));
  Put("C:\\Data\\Mixed\\VIR.DLL");
  frame.ignored.insert("c:\\data\\mixed\\vir.dll");
  ScanFolder("C:\\Data");
  // Each entry, as removal will use it, reaches its own file.
  std::vector<std::string> reached;
  for (const std::string& entry : Entries()) reached.push_back(entry + " " + p.files.FileBytes(entry).value_or("-"));
  std::sort(reached.begin(), reached.end());
  EXPECT_EQ(reached, (std::vector<std::string>{"C:\\Data\\Mixed\\SPY.EXE SPY.EXE", "C:\\Data\\Mixed\\Spy.exe Spy.exe",
                                               "C:\\Data\\Mixed\\spy.exe spy.exe"}));
}

TEST_P(FileStageWalkersTest, FolderIsWalkedWithOneSeparatorWhateverItsEnding) {
  Put("C:\\Data\\Spy.exe");
  for (const char* folder : {"C:\\Data", "C:\\Data\\"}) {
    ScanFolder(folder);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\Data\\Spy.exe"})) << folder;
  }
  ScanFolder("C:\\Missing");
  EXPECT_TRUE(results.Rows.empty());
  EXPECT_EQ(frame.resultsShown, 3);
}

TEST_F(FileStageTest, SkipEndsTheWalkAfterTheCurrentFileAndCompletesOnce) {
  PlantTree();
  GatedSearcher gated(searcher);
  fileSearcher = &gated;
  // Reads: C:\ Data; Data . .. hidden; hidden . .. spy.exe (end); Data ign;
  // ign . .. SPY.EXE (end); Data Spy.exe: the 14th, held until the click.
  gated.gateAt = 14;
  gated.release = [&] { return !Driver().FileScanActive; };
  OnlyStages({kFileStage}, "C:\\");
  Walkers(walkers).BitBtn1Click();
  EXPECT_TRUE(Driver().Scanning());  // "Scan Now" returned at once
  while (!gated.reached) handOver.Serve();
  Driver().Button6Click();
  EXPECT_FALSE(Driver().Scanning());
  EXPECT_FALSE(Driver().FileScanRunning());
  EXPECT_EQ(frame.resultsShown, 1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\Data\\hidden\\spy.exe", "C:\\Data\\Spy.exe"}));
  EXPECT_EQ(Page().TL, "0%");
  EXPECT_FALSE(Page().SkipVisible);
}

TEST_P(FileStageWalkersTest, SkipAtAnyMomentCompletesExactlyOnce) {
  for (int folder = 0; folder < 20; ++folder)
    for (int file = 0; file < 15; ++file)
      Put("C:\\Tree\\f" + std::to_string(folder) + "\\" + (file % 5 == 0 ? "spy" : "a") + std::to_string(file) +
          (file % 5 == 0 ? "\\spy.exe" : ".txt"));
  std::vector<std::string> all;
  ScanFolder("C:\\Tree");
  all = Entries();
  ASSERT_EQ(all.size(), 60u);

  std::mt19937 rng(7);
  for (int run = 0; run < 40; ++run) {
    const int shown = frame.resultsShown;
    OnlyStages({kFileStage}, "C:\\Tree");
    Walkers(walkers).BitBtn1Click();
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    for (int i = static_cast<int>(rng() % 4); i > 0; --i) handOver.Serve();
    Driver().Button6Click();
    ASSERT_EQ(frame.resultsShown, shown + 1) << run;
    ASSERT_FALSE(Driver().Scanning());
    // The findings so far, in walk order.
    const std::vector<std::string> got = Entries();
    ASSERT_LE(got.size(), all.size());
    ASSERT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << run;
  }
}

TEST_P(FileStageWalkersTest, LinksBackToAnEnclosingFolderCannotMakeTheWalkEndless) {
  struct Case {
    uint32_t loopAttributes;
    int files;
  } cases[] = {
      {FileAttr::Directory | kReparsePointAttribute, 1},  // a junction: not followed
      {FileAttr::Directory, static_cast<int>(TSearchFileThread::kMaxDepth)},  // a plain loop: depth bound
  };
  for (const Case& c : cases) {
    LoopingSearcher looping(c.loopAttributes);
    TScanList list;
    std::atomic<bool> active{true};
    int files = 0;
    bool finished = false;
    TClassifyIndex index(signatures.ProcessDb);
    TSearchFileThread worker({looping, index, "C:\\Tidewall\\Quarantine", active, handOver,
                              [&](const TFileBatch& batch) { files += batch.files; }, [&] { finished = true; },
                              GetParam()});
    worker.RootFolder = "C:\\L\\";
    worker.Start();
    handOver.ServeUntil([&] { return worker.Ended(); });
    EXPECT_EQ(files, c.files);
    EXPECT_TRUE(finished);
  }
}

TEST_P(FileStageWalkersTest, ClosingDuringTheWalkStopsTheWorkerWithoutTouchingThePage) {
  PlantTree();
  GatedSearcher gated(searcher);
  fileSearcher = &gated;
  gated.gateAt = 6;
  std::atomic<bool>* active = nullptr;
  gated.release = [&] { return !*active; };
  OnlyStages({kFileStage}, "C:\\");
  active = &Walkers(walkers).FileScanActive;
  Driver().BitBtn1Click();
  while (!gated.reached) handOver.Serve();
  DestroyDriver();
  EXPECT_EQ(frame.resultsShown, 0);
  EXPECT_EQ(frame.navigation, (std::vector<bool>{false}));
}

// Several walkers finish folders out of order; the findings, counts and the
// last position shown still come out as one walker's, whatever the listing
// order and however long each folder takes to list.
TEST_F(FileStageTest, SeveralWalkersFindWhatOneFindsInItsOrder) {
  const size_t listed = PlantDeepTree();
  PacedSearcher paced(p.files);
  fileSearcher = &paced;
  const auto reversed = [](std::vector<FileEntry>& entries) { std::reverse(entries.begin(), entries.end()); };
  const auto byName = [](const std::string& mask) { return std::chrono::microseconds(std::hash<std::string>{}(mask) % 700); };
  // The first folders listed are the slowest: everything after them waits to be collected.
  std::atomic<int> opened{0};
  const auto earlySlow = [&](const std::string&) { return std::chrono::microseconds(++opened < 4 ? 20000 : 0); };
  struct Case {
    const char* name;
    std::function<void(std::vector<FileEntry>&)> order;
    std::function<std::chrono::microseconds(const std::string&)> pause;
  } cases[] = {
      {"as listed", {}, {}},
      {"reversed", reversed, {}},
      {"paced by name", {}, byName},
      {"reversed, paced by name", reversed, byName},
      {"first folders slow", {}, earlySlow},
  };
  struct Outcome {
    std::vector<std::string> entries;
    std::string processed, found, entry;
    int current;
    bool operator==(const Outcome&) const = default;
  };
  const auto walk = [&](int threads) {
    opened = 0;
    walkers = threads;
    ScanFolder("C:\\");
    const Shown& last = LastBeforeCompletion();
    return Outcome{Entries(), last.processed, last.found, last.entry, last.current};
  };
  for (const Case& c : cases) {
    paced.order = c.order;
    paced.pause = c.pause;
    const Outcome one = walk(1);
    ASSERT_EQ(one.entries.size(), listed) << c.name;
    for (int threads : {2, 3, 8})
      for (int run = 0; run < 3; ++run) {
        const Outcome several = walk(threads);
        EXPECT_EQ(several.entries, one.entries) << c.name << ", " << threads << " walkers";
        EXPECT_TRUE(several == one) << c.name << ", " << threads << " walkers: " << several.processed << " files, at "
                                    << several.entry << " " << several.current;
      }
  }
}

// Batches reach the page while the walk goes on, their counts only grow, and
// several walkers really list at once.
TEST_P(FileStageWalkersTest, ProgressMovesWhileTheWalkGoesOn) {
  ASSERT_GT(PlantDeepTree(), 0u);
  PacedSearcher paced(p.files);
  fileSearcher = &paced;
  ScanFolder("C:\\");
  const std::string total = LastBeforeCompletion().processed;
  // About a hundred folders: a walk long enough for a hand-over before the
  // last, with any number of walkers.
  paced.pause = [&](const std::string&) { return std::chrono::microseconds(5000 * GetParam()); };
  view.shown.clear();
  ScanFolder("C:\\");
  std::vector<int> counts;
  for (const Shown& shown : view.shown)
    if (shown.currentL == "File Scanner") counts.push_back(std::stoi(shown.processed));
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](int n) { return n > 0 && n < std::stoi(total); }));
  EXPECT_EQ(counts.back(), std::stoi(total));
  EXPECT_EQ(paced.MostAtOnce() > 1, GetParam() > 1);
}

}  // namespace
}  // namespace tw::test
