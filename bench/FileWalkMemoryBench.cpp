// Benchmark of the file stage's memory: the whole stage (worker, hand-over,
// findings list, counters) walks a generated tree of ten thousand and of a
// million files, with the same ten findings in each; the heap in use is
// sampled at every hand-over. Bounded means the peak growth does not follow
// the number of files. The stage walks with one walker per core, as the
// program does.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "scanner/FileStage.h"
#include "scanner/ScanDriver.h"
#include "tests/support/QuietFrame.h"
#include "tests/support/SilentPrompter.h"

namespace {

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A tree made up as it is listed: `folders` folders of `perFolder` files
// each; ten files in the whole tree carry a listed name.
class GeneratedTree final : public tw::FileSearcher {
 public:
  GeneratedTree(long folders, long perFolder) : folders_(folders), perFolder_(perFolder) {}

  // Walkers open folders in any order: a folder's contents follow from its
  // name ("V:\\folderN\\*.*"), never from when it is opened.
  std::unique_ptr<tw::FileSearch> Open(const std::string& mask) override {
    const bool root = mask == "V:\\*.*";
    const long folder = root ? 0 : std::atol(mask.c_str() + std::strlen("V:\\folder"));
    return std::make_unique<Listing>(root ? folders_ : perFolder_, root, folder, *this);
  }

 private:
  class Listing final : public tw::FileSearch {
   public:
    Listing(long count, bool root, long folder, GeneratedTree& tree)
        : count_(count), root_(root), folder_(folder), tree_(tree) {}
    bool Next(tw::FileEntry& entry) override {
      if (next_ >= count_) return false;
      const long i = next_++;
      if (root_) {
        entry.name = "folder" + std::to_string(i);
        entry.attributes = tw::FileAttr::Directory;
      } else {
        const bool listed = folder_ % (tree_.folders_ / 10) == 0 && i == 0;
        entry.name = listed ? "spy.exe" : "file" + std::to_string(i) + ".dat";
        entry.attributes = tw::FileAttr::Archive;
      }
      return true;
    }

   private:
    long count_, next_ = 0;
    bool root_;
    long folder_;
    GeneratedTree& tree_;
  };

  long folders_, perFolder_;
};

class SamplingView final : public tw::ScanView {
 public:
  void Refresh() override { peak = std::max(peak, HeapInUse()); }
  void ProcessMessages() override {}
  void Wait(int) override {}
  size_t peak = 0;
};

struct Result {
  size_t growth;
  size_t findings;
  std::string processed;
};

Result Walk(long folders, long perFolder) {
  tw::MemoryPlatform platform;
  GeneratedTree tree(folders, perFolder);
  tw::MemoryProcesses processes;
  tw::MemoryUrlCache cache;
  tw::MemoryScheduledTasks tasks;
  tw::test::SilentPrompter prompter;
  SamplingView view;
  tw::test::QuietFrame frame;
  tw::THandOver handOver;
  tw::SignatureSet signatures;
  signatures.ProcessDb = {"spy.exe=#Spy Thing"};
  const tw::TClassifyIndex index(signatures.ProcessDb);
  tw::TScanList results;
  tw::TScanDriver driver(tw::ScanContext{.system = {.registry = platform.registry,
                                                    .files = platform.files,
                                                    .searcher = tree,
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
  for (bool& checked : page.Checked) checked = false;
  page.Checked[tw::kFileStage] = true;
  page.FileFolder = "V:\\";
  std::string processed;
  const size_t before = HeapInUse();
  view.peak = before;
  driver.BitBtn1Click();
  // The last batch's count, read before the completion resets the page.
  handOver.ServeUntil([&] {
    if (page.LPro != "0") processed = page.LPro;
    return !driver.FileScanRunning();
  });
  driver.WaitForFileScan();
  return {view.peak - before, results.Rows.size(), processed};
}

}  // namespace

int main() {
  const Result small = Walk(100, 100);
  const Result large = Walk(1000, 1000);
  for (const Result* result : {&small, &large})
    std::printf("file stage memory: %s files walked, peak heap growth %zu bytes, %zu findings\n",
                result->processed.c_str(), result->growth, result->findings);
  std::printf("walkers: %d\n", tw::TSearchFileThread::WalkerCount(0));
  std::printf("growth ratio 1,000,000 / 10,000 files: %.2f (bounded: about 1, not 100)\n",
              static_cast<double>(large.growth) / static_cast<double>(small.growth ? small.growth : 1));
  return 0;
}
