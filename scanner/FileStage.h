#pragma once
// The file stage's worker: walks one folder with all its sub-folders, depth
// first in the order the file system returns the entries, and classifies
// every file's path. The tables are immutable after start-up, so the worker
// classifies on its own; what the user sees (counters, bars, the entry label,
// the results list and the ignore test) stays on the user-interface thread,
// which gets the walked files in batches through the hand-over, a few times a
// second, with the same counts, findings and order as file by file.
#include <atomic>
#include <functional>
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
  std::string path;  // lower-cased: the finding's entry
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
    FileSearcher& searcher;
    const TClassifyIndex& processIndex;
    // Paths containing this text (case-sensitive) are counted but never
    // classified: the program's quarantine folder.
    std::string quarantineMark;
    // The walk goes on while this is true; read before each entry.
    std::atomic<bool>& active;
    THandOver& handOver;
    // Run on the user-interface thread through the hand-over.
    std::function<void(const TFileBatch&)> checkFiles;
    std::function<void()> finishScan;
  };

  // Hand-overs at most this often.
  static constexpr int kBatchMilliseconds = 250;
  // Folders nested deeper than this are passed over.
  static constexpr size_t kMaxDepth = 128;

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
  void Walk();
  // One file: `name` in `folder`, whose whole path is `path`.
  void Examine(const TClassifyIndex::Folder& folder, const std::string& name, bool inQuarantine,
               const std::string& path);
  // Hands the batch over; unless `last`, only when the one before has been shown.
  void Flush(const std::string& path, bool last);

  Settings settings_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  TFileBatch batch_;
  std::string lower_;
  int sinceClock_ = 0;
  int64_t lastFlush_ = 0;
  // Set by the user-interface thread when it has shown the posted batch.
  std::atomic<bool> shown_{true};
};

// The file stage's verdict on an analysis text: spyware or virus.
bool IsFileThreat(std::string_view analysis);

}  // namespace tw
