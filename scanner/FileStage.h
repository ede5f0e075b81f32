#pragma once
// The file stage's worker: walks one folder with all its sub-folders and
// classifies every file's path. A small pool of walkers lists several
// folders at once (a walk waits on the file system far more than it
// computes); the worker thread itself collects what they walked back into
// the order of one depth-first walk, which lists each folder's entries in the
// order the file system returns them, so the counts, findings and their order
// never depend on how many walkers there were or how they were scheduled.
// The tables are immutable after start-up, so every walker classifies on its
// own; what the user sees (counters, bars, the entry label, the results list
// and the ignore test) stays on the user-interface thread, which gets the
// walked files in batches through the hand-over, a few times a second. No
// walker reaches the user-interface thread: only the collecting worker posts.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSearch.h"
#include "common/HandOver.h"
#include "signatures/ClassifyIndex.h"

namespace tw {

// A file the worker classified as spyware or virus, not yet checked against
// the ignore list.
struct TFileCandidate {
  std::string path;  // as the walk spelled it: the finding's entry
  std::string analysis;
};

// The files walked since the last hand-over.
struct TFileBatch {
  int files = 0;
  // "Current Work:" after them: one step per file, back to 0 at each folder,
  // at most 99.
  int currentPosition = 0;
  // The last file of the batch, as the walk spelled it.
  std::string CurrentFile;
  // The walk's last batch: the completion follows at once and repaints the
  // page anyway.
  bool last = false;
  std::vector<TFileCandidate> findings;
};

class TSearchFileThread {
 public:
  struct Settings {
    // Searched by several walkers at once (see FileSearcher).
    FileSearcher& searcher;
    const TClassifyIndex& processIndex;
    // The program's quarantine folder: what lies in it or beneath is counted
    // but never classified. Compared as the file system compares paths
    // (without case, by whole names); empty: nothing is passed over.
    std::string quarantineFolder;
    // The walk goes on while this is true; read before each entry.
    std::atomic<bool>& active;
    THandOver& handOver;
    // Run on the user-interface thread through the hand-over.
    std::function<void(const TFileBatch&)> checkFiles;
    std::function<void()> finishScan;
    // Walkers listing folders at once; 0: one per core (WalkerCount).
    int threads = 0;
  };

  // Hand-overs at most this often.
  static constexpr int kBatchMilliseconds = 250;
  // Folders nested deeper than this are passed over.
  static constexpr size_t kMaxDepth = 128;
  // More walkers stop paying off well before this, and each holds open
  // searches.
  static constexpr int kMaxThreads = 8;
  // Parts of the walk that wait to be collected or to be walked, at most:
  // what bounds the stage's memory when an early folder is slow to list.
  static constexpr int kMaxParts = 256;

  // The walkers a `threads` setting asks for: one per core for 0, never more
  // than kMaxThreads.
  static int WalkerCount(int threads);

  explicit TSearchFileThread(Settings settings);
  // Waits for the thread: the owner serves the hand-over until Ended first.
  ~TSearchFileThread();
  TSearchFileThread(const TSearchFileThread&) = delete;
  TSearchFileThread& operator=(const TSearchFileThread&) = delete;

  // The folder to walk, ending in a backslash.
  std::string RootFolder;

  // Runs Execute on a new thread.
  void Start();
  // The thread body: the walk, the last batch, then the completion on the
  // user-interface thread. Nothing thrown escapes it.
  void Execute();
  bool Ended() const { return ended_; }
  // Waits for an ended thread to finish.
  void Join();

 private:
  // What a run of the walk adds to a batch, whatever batch it falls in.
  struct Stretch {
    int files = 0;
    // A folder was met within the stretch: "Current Work:" went back to 0.
    bool restarted = false;
    // Files after the last folder met (all of them when none), counted up to 99.
    int sinceFolder = 0;
    std::vector<TFileCandidate> findings;
    std::string lastFile;

    bool Empty() const { return files == 0 && !restarted; }
    void MeetFolder();
    // `next` is walked right after this stretch.
    void Append(Stretch&& next);
    void AddTo(TFileBatch& batch) &&;
  };
  // A share of the walk order, walked by one walker: stretches, and the
  // parts (handed to other walkers) whose order comes in between.
  struct Part {
    struct Piece {
      Stretch stretch;
      std::unique_ptr<Part> part;  // set: this piece is a part, not a stretch
    };
    std::vector<Piece> pieces;
    // Pieces the collector has taken.
    size_t taken = 0;
    // Its walker has added everything: the walk did not stop inside it.
    bool complete = false;
  };
  struct Level {
    std::string folder;
    std::unique_ptr<FileSearch> search;
    // The folder in lower case, as the tables spell it, scanned once for all its files.
    TClassifyIndex::Folder scan;
    bool inQuarantine;
    // Levels from the root folder's (1) down to this one.
    size_t depth;
  };
  // What one walker walks into one part: the root folder to enter, or the
  // rest of a listing another walker began.
  struct Task {
    Part* part;
    std::vector<Level> levels;
    std::string enter;
    size_t depth = 0;
  };

  void Walk();
  // A walker's loop: takes tasks until the walk is over.
  void Work();
  void WalkTask(Task& task);
  // Hands the rest of the task's outermost listing to an idle walker, when
  // one waits and the parts allow it; the task keeps the inner listings.
  void Split(Task& task, Stretch& stretch);
  // Adds the stretch to the part the collector reads (under the lock).
  static void Append(Part& part, Stretch&& stretch);
  void Publish(Part& part, Stretch& stretch, bool done, bool complete);
  // Moves what the collector can read, in walk order, into the batch (under
  // the lock).
  void Collect();
  // Hands the batch over; unless `last`, only when the one before has been shown.
  void Flush(bool last);
  bool Stopped() const { return !settings_.active || failed_; }

  Settings settings_;
  // PathKey of the quarantine folder with a separator after it; empty when none.
  std::string quarantineInside_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  TFileBatch batch_;
  // Set by the user-interface thread when it has shown the posted batch.
  std::atomic<bool> shown_{true};

  // Shared by the walkers and the collector, under mutex_.
  std::mutex mutex_;
  std::condition_variable taskQueued_;
  std::condition_variable collectable_;
  std::deque<Task> tasks_;
  // The parts the collector is inside, outermost first; the last one is
  // where the walk order stands.
  std::vector<std::unique_ptr<Part>> reading_;
  int parts_ = 0;
  int walkers_ = 0;
  std::atomic<int> idle_{0};
  bool frontMoved_ = false;
  bool finished_ = false;
  std::atomic<bool> failed_{false};
};

// The file stage's verdict on an analysis text: spyware or virus.
bool IsFileThreat(std::string_view analysis);

}  // namespace tw
